#include "console/standard_output.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace symbols {

namespace {

// A terminal takes control sequences unless TERM says it is dumb or nothing.
ScreenClearing clearingOfATerminal() {
  // Read before the run starts, in the program's only thread.
  const char* terminal = std::getenv("TERM");  // NOLINT(concurrency-mt-unsafe)
  const bool takesSequences =
      terminal != nullptr && *terminal != '\0' && std::string_view(terminal) != "dumb";
  return takesSequences ? ScreenClearing::ControlSequence : ScreenClearing::None;
}

}  // namespace

StdoutConsole::Setup consoleSetupFor(int output, int reportFallback) {
  if (::isatty(output) != 1) {
    return {output,      reportFallback, HandOver::WholeRun, ScreenClearing::None,
            systemWrite, systemClose};
  }
  return {output,      reportFallback, HandOver::EachStatement, clearingOfATerminal(),
          systemWrite, systemClose};
}

StdoutConsole::Setup standardOutputSetup() {
  return consoleSetupFor(STDOUT_FILENO, STDERR_FILENO);
}

}  // namespace symbols
