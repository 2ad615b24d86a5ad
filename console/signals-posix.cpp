#include "console/signals.h"

#include <atomic>
#include <csignal>

#include <termios.h>
#include <ucontext.h>
#include <unistd.h>

namespace symbols {

namespace {

// The handler may run between any two instructions of the run, so it reaches
// the break state through a lock-free atomic and makes only async-signal-safe
// calls: tcgetpgrp, getpgrp, tcflush, tcgetattr, write, poll and _exit.
std::atomic<BreakState*> stateAtBreak{nullptr};

// Keys typed ahead on the program's controlling terminal are its to discard
// only while its group is in the foreground; they belong to the foreground
// program otherwise. A terminal the program does not control (tcgetpgrp
// fails) is someone else's, and a file or a pipe has no keys waiting.
void discardWaitingKeys() {
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  if (foreground >= 0 && foreground == ::getpgrp()) {
    ::tcflush(STDIN_FILENO, TCIFLUSH);
  }
}

// True when the break key was typed on the terminal that `output` is (the
// program's controlling terminal), and that terminal already echoed it as ^C.
// Where the system cannot tell a typed key from a sent signal, or has no
// echo of control keys, the program writes ^C itself.
bool terminalShowedBreak(const siginfo_t& info, int output) {
#if defined(SI_KERNEL) && defined(ECHOCTL)
  if (info.si_code != SI_KERNEL || ::tcgetpgrp(output) < 0) {
    return false;
  }
  termios modes{};
  return ::tcgetattr(output, &modes) == 0 && (modes.c_lflag & (ECHO | ECHOCTL)) == (ECHO | ECHOCTL);
#else
  (void)info;
  (void)output;
  return false;
#endif
}

void onBreak(int /*signal*/, siginfo_t* info, void* context) {
  discardWaitingKeys();
  BreakState& state = *stateAtBreak.load();
  breakArrived(state, terminalShowedBreak(*info, state.output));
  // Returned: the interrupted writer ends the program in the handler's place,
  // and must not be stopped for touching the terminal either.
  sigaddset(&static_cast<ucontext_t*>(context)->uc_sigmask, SIGTTOU);
}

[[noreturn]] void endProgram(int status) {
  ::_exit(status);
}

}  // namespace

void prepareSignals(BreakState& state) {
  state.endProgram = endProgram;
  stateAtBreak.store(&state);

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
  // No SA_RESTART: a write the break interrupts returns with what the system
  // took, and the writer ends the run. A second Ctrl-Break, should that or
  // the handler's own write be stuck, ends the program at once by the
  // default action.
  onInterrupt.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
  ::sigaction(SIGINT, &onInterrupt, nullptr);
}

void ignoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace symbols
