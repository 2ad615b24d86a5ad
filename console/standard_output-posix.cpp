#include "console/standard_output.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace symbols {

HandOver handOverFor(int output) {
  return ::isatty(output) == 1 ? HandOver::EachStatement : HandOver::WholeRun;
}

ScreenClearing screenClearingFor(int output) {
  if (::isatty(output) != 1) {
    return ScreenClearing::None;
  }
  // Read before the run starts, in the program's only thread.
  const char* terminal = std::getenv("TERM");  // NOLINT(concurrency-mt-unsafe)
  const bool takesSequences =
      terminal != nullptr && *terminal != '\0' && std::string_view(terminal) != "dumb";
  return takesSequences ? ScreenClearing::ControlSequence : ScreenClearing::None;
}

void clearConsoleScreen(int /*output*/) {}

StdoutConsole::Setup standardOutputSetup() {
  return {STDOUT_FILENO, STDERR_FILENO, handOverFor(STDOUT_FILENO),
          screenClearingFor(STDOUT_FILENO)};
}

}  // namespace symbols
