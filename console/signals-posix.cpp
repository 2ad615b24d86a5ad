#include "console/signals.h"

#include <atomic>
#include <csignal>
#include <string_view>

#include <termios.h>
#include <unistd.h>

#include "console/console.h"
#include "console/write_all.h"

namespace symbols {

namespace {

constexpr int kBreakExitStatus = 255;
constexpr std::string_view kCaretC = "^C\r\n";

// The handler may run between any two instructions of the run, so it reaches
// the held text through a lock-free atomic and makes only async-signal-safe
// calls: tcgetpgrp, getpgrp, tcflush, tcgetattr, write and _exit.
std::atomic<const HeldText*> heldAtBreak{nullptr};

// Keys typed ahead on the program's controlling terminal are its to discard
// only while its group is in the foreground: they belong to the foreground
// program otherwise. Any other input (a terminal it does not control, a file)
// is its own; tcflush fails harmlessly where there are no keys.
void discardWaitingKeys() {
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  if (foreground < 0 || foreground == ::getpgrp()) {
    ::tcflush(STDIN_FILENO, TCIFLUSH);
  }
}

// True when the break key was typed on the terminal that `output` is (the
// program's controlling terminal), and that terminal already echoed it as ^C.
bool terminalShowedBreak(const siginfo_t* info, int output) {
  if (info == nullptr || info->si_code != SI_KERNEL || ::tcgetpgrp(output) < 0) {
    return false;
  }
  termios modes{};
  return ::tcgetattr(output, &modes) == 0 && (modes.c_lflag & (ECHO | ECHOCTL)) == (ECHO | ECHOCTL);
}

void onBreak(int /*signal*/, siginfo_t* info, void* /*context*/) {
  discardWaitingKeys();
  const HeldText* held = heldAtBreak.load(std::memory_order_acquire);
  const int output = held != nullptr ? held->output : STDOUT_FILENO;
  if (held != nullptr) {
    handOverAtBreak(*held);
  }
  (void)writeAll(output, terminalShowedBreak(info, output) ? kLineEnd : kCaretC);
  ::_exit(kBreakExitStatus);
}

}  // namespace

void prepareSignals(const HeldText& held) {
  heldAtBreak.store(&held, std::memory_order_release);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction current {};
  if (::sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction onInterrupt {};
  onInterrupt.sa_sigaction = onBreak;
  sigemptyset(&onInterrupt.sa_mask);
  // Touching the terminal from a background group must not stop the handler.
  sigaddset(&onInterrupt.sa_mask, SIGTTOU);
  // A second Ctrl-Break, should the handler's own write be stuck, ends the
  // program at once by the default action.
  onInterrupt.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
  ::sigaction(SIGINT, &onInterrupt, nullptr);
}

}  // namespace symbols
