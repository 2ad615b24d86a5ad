#include "console/standard_output.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace symbols {

HandOver handOverFor(int fd) {
  return ::isatty(fd) == 1 ? HandOver::EachStatement : HandOver::WholeRun;
}

ScreenClearing screenClearingFor(int fd) {
  if (::isatty(fd) != 1) {
    return ScreenClearing::None;
  }
  const char* terminal = std::getenv("TERM");
  const bool takesSequences =
      terminal != nullptr && *terminal != '\0' && std::string_view(terminal) != "dumb";
  return takesSequences ? ScreenClearing::ControlSequence : ScreenClearing::None;
}

void clearConsoleScreen(int /*fd*/) {}

StdoutConsole::Setup standardOutputSetup() {
  return {STDOUT_FILENO, STDERR_FILENO, handOverFor(STDOUT_FILENO),
          screenClearingFor(STDOUT_FILENO)};
}

}  // namespace symbols
