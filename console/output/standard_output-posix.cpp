#include "console/output/standard_output.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

#include "console/signals/signals.h"

namespace symbols {

namespace {

// A terminal takes control sequences unless TERM says it is dumb or nothing.
std::string_view clearingOfATerminal() {
  // Read before the run starts, in the program's only thread.
  const char* terminal = std::getenv("TERM");  // NOLINT(concurrency-mt-unsafe)
  const bool takesSequences =
      terminal != nullptr && *terminal != '\0' && std::string_view(terminal) != "dumb";
  return takesSequences ? kHomeAndErase : std::string_view();
}

}  // namespace

OutputConsole::Setup consoleSetupFor(int output, int reportFallback) {
  OutputConsole::Setup setup{.output = output,
                             .reportFallback = reportFallback,
                             .flush = FlushPolicy::WholeRun,
                             .close = systemClose};
  if (::isatty(output) == 1) {
    setup.flush = FlushPolicy::EachStatement;
    setup.clearingSequence = clearingOfATerminal();
  }
  return setup;
}

OutputConsole::Setup standardOutputSetup() {
  ignoreFileSizeSignal();
  return consoleSetupFor(STDOUT_FILENO, STDERR_FILENO);
}

}  // namespace symbols
