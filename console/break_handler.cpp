#include "console/break_handler.h"

#include <csignal>
#include <string_view>

#include <termios.h>
#include <unistd.h>

#include "console/write_all.h"

namespace symbols {

namespace {

constexpr int kBreakExitStatus = 255;

void onBreak(int /*signal*/) {
  // Only async-signal-safe calls here. tcflush fails harmlessly when the
  // standard input is no terminal.
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  (void)writeAll(STDOUT_FILENO, std::string_view("^C\r\n"));
  ::_exit(kBreakExitStatus);
}

}  // namespace

void installBreakHandler() {
  struct sigaction current {};
  if (::sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction onInterrupt {};
  onInterrupt.sa_handler = onBreak;
  sigemptyset(&onInterrupt.sa_mask);
  // A second Ctrl-Break, should the handler's own write be stuck, ends the
  // program at once by the default action.
  onInterrupt.sa_flags = SA_RESETHAND | SA_NODEFER;
  ::sigaction(SIGINT, &onInterrupt, nullptr);
}

}  // namespace symbols
