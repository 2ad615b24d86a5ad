#include "console/standard_output.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace symbols {

HandOver handOverFor(int fd) {
  return ::isatty(fd) == 1 ? HandOver::EachStatement : HandOver::WholeRun;
}

bool screenCanClear(int fd) {
  if (::isatty(fd) != 1) {
    return false;
  }
  const char* terminal = std::getenv("TERM");
  return terminal != nullptr && *terminal != '\0' && std::string_view(terminal) != "dumb";
}

StdoutConsole::Setup standardOutputSetup() {
  return {STDOUT_FILENO, STDERR_FILENO, handOverFor(STDOUT_FILENO), screenCanClear(STDOUT_FILENO)};
}

}  // namespace symbols
