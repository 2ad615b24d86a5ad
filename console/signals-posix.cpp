#include "console/signals.h"

#include <atomic>
#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace symbols {

namespace {

// The handler may run between any two instructions of the run, so it reaches
// the break state through a lock-free atomic and makes only async-signal-safe
// calls: sigaction, tcgetpgrp, getpgrp, tcflush, tcgetattr, write, poll and
// _exit.
std::atomic<BreakState*> stateAtBreak{nullptr};
// The handler is the program's once the system has said that SIGINT was not
// ignored; a break before that is held until then.
std::atomic<bool> handlerOwned{false};
std::atomic<bool> breakBeforeOwned{false};

constexpr cc_t kCtrlC = 3;

void ignoreSignal(int number) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(number, &ignore, nullptr);
}

// Keys typed ahead on the program's controlling terminal are its to discard
// only while its group is in the foreground; they belong to the foreground
// program otherwise. Any of the standard descriptors may be that terminal:
// tcgetpgrp fails on a terminal that is not the program's controlling one,
// and on a file or a pipe, which have no keys waiting.
void discardWaitingKeys() {
  const pid_t group = ::getpgrp();
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::tcgetpgrp(descriptor) == group) {
      ::tcflush(descriptor, TCIFLUSH);
      return;
    }
  }
}

// True when the terminal has already shown exactly ^C for this break: the
// output is the program's controlling terminal, the program runs in its
// foreground, the terminal echoes control keys, and its interrupt key is
// Ctrl-C. Where the system tells a typed key from a sent signal, the signal
// must also come from the terminal. Elsewhere the program writes ^C itself.
bool terminalShowedBreak([[maybe_unused]] const siginfo_t& info, [[maybe_unused]] int output) {
#ifdef ECHOCTL
#ifdef SI_KERNEL
  if (info.si_code != SI_KERNEL) {
    return false;  // sent by another process: nothing was typed
  }
#endif
  if (::tcgetpgrp(output) != ::getpgrp()) {
    return false;
  }
  termios modes{};
  return ::tcgetattr(output, &modes) == 0 &&
         (modes.c_lflag & (ECHO | ECHOCTL)) == (ECHO | ECHOCTL) && modes.c_cc[VINTR] == kCtrlC;
#else
  return false;
#endif
}

void onBreak(int /*signal*/, siginfo_t* info, void* /*context*/) {
  if (!handlerOwned.load()) {
    breakBeforeOwned.store(true);  // handled once the handler is known to be the program's
    return;
  }
  BreakState& state = *stateAtBreak.load();
  if (!claimBreak(state)) {
    return;  // a failure is being reported, or an earlier break is ending the program
  }
  // Whoever ends the program, this handler or the writer it returns to, must
  // not be stopped for touching the terminal from a background group: with
  // SIGTTOU ignored, the terminal lets the program's calls go ahead.
  ignoreSignal(SIGTTOU);
  discardWaitingKeys();
  breakArrived(state, terminalShowedBreak(*info, state.output));
}

[[noreturn]] void endProgram(int status) {
  ::_exit(status);
}

}  // namespace

void prepareSignals(BreakState& state) {
  state.endProgram = endProgram;
  stateAtBreak.store(&state);

  ignoreSignal(SIGXFSZ);

  struct sigaction onInterrupt {};
  onInterrupt.sa_sigaction = onBreak;
  sigemptyset(&onInterrupt.sa_mask);
  // No SA_RESTART: a write the break interrupts returns with what the system
  // accepted, and the writer ends the run. SA_NODEFER: a later break comes in
  // while the first one's handler writes, so that it can end a stuck write.
  // No SA_RESETHAND: the program never ends by the signal once the handler
  // is set.
  onInterrupt.sa_flags = SA_SIGINFO | SA_NODEFER;
  struct sigaction before {};
  if (::sigaction(SIGINT, &onInterrupt, &before) != 0) {
    return;
  }
  if (before.sa_handler == SIG_IGN) {
    ::sigaction(SIGINT, &before, nullptr);  // ignored at start: stays ignored
    return;
  }
  handlerOwned.store(true);
  // A SIGINT blocked by the parent would otherwise never come.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
  if (breakBeforeOwned.load()) {
    (void)::raise(SIGINT);
  }
}

void ignoreBrokenPipes() {
  ignoreSignal(SIGPIPE);
}

}  // namespace symbols
