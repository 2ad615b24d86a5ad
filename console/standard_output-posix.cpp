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

HandOver handOverFor(int output) {
  return ::isatty(output) == 1 ? HandOver::EachStatement : HandOver::WholeRun;
}

ScreenClearing screenClearingFor(int output) {
  return ::isatty(output) == 1 ? clearingOfATerminal() : ScreenClearing::None;
}

StdoutConsole::Setup standardOutputSetup() {
  // One look at the standard output decides both.
  const HandOver handOver = handOverFor(STDOUT_FILENO);
  return {STDOUT_FILENO,
          STDERR_FILENO,
          handOver,
          handOver == HandOver::EachStatement ? clearingOfATerminal() : ScreenClearing::None,
          systemWrite,
          systemClose};
}

}  // namespace symbols
