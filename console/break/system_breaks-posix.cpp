#include "console/break/system_breaks.h"

#include <csignal>

#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

namespace symbols {

namespace {

// What the SIGINT handler records: the run's own thread reads it. The handler
// runs with SIGINT blocked, so two of them never meet in the count.
volatile std::sig_atomic_t breaksCome = 0;
// The first break came from a key typed on a terminal, not from another
// process: only then may the terminal have shown ^C for it.
volatile std::sig_atomic_t firstBreakTyped = 0;
constexpr std::sig_atomic_t kMostCounted = 100;  // far more than any decision needs

bool typedOnATerminal([[maybe_unused]] const siginfo_t& info) {
#ifdef SI_KERNEL
  return info.si_code == SI_KERNEL;
#else
  return true;   // the system does not tell a typed key from a sent signal
#endif
}

void onBreak(int /*signal*/, siginfo_t* info, void* /*context*/) {
  if (breaksCome == 0) {
    firstBreakTyped = typedOnATerminal(*info) ? 1 : 0;
  }
  if (breaksCome < kMostCounted) {
    breaksCome = breaksCome + 1;
  }
}

// Only interrupts the call it comes in: a write of the ending that waits for
// room returns, and the writer looks at the breaks again.
void onWakeUp(int /*signal*/) {}

void unblock(int number) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, number);
  ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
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

// True when the terminal shows exactly ^C for a typed interrupt key: `output`
// is the program's controlling terminal, the program runs in its foreground,
// the terminal echoes control keys, and its interrupt key is Ctrl-C.
bool terminalEchoesCaretC([[maybe_unused]] int output) {
#ifdef ECHOCTL
  constexpr cc_t kCtrlC = 3;
  if (::tcgetpgrp(output) != ::getpgrp()) {
    return false;
  }
  termios modes{};
  return ::tcgetattr(output, &modes) == 0 &&
         (modes.c_lflag & (ECHO | ECHOCTL)) == (ECHO | ECHOCTL) && modes.c_cc[VINTR] == kCtrlC;
#else
  return false;  // the terminal shows no control keys: the program writes ^C itself
#endif
}

// From here on a write that waits is cut short every 20 ms. No SA_RESTART:
// the interrupted call returns.
void wakeWaitingWrites() {
  struct sigaction wakeUp {};
  wakeUp.sa_handler = onWakeUp;
  sigemptyset(&wakeUp.sa_mask);
  ::sigaction(SIGALRM, &wakeUp, nullptr);
  unblock(SIGALRM);
  constexpr timeval kEvery{0, 20'000};
  const itimerval timer{kEvery, kEvery};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

SystemBreaks::SystemBreaks() {
  struct sigaction before {};
  if (::sigaction(SIGINT, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
    return;  // ignored at start (a job a script started with &): stays ignored
  }
  struct sigaction onInterrupt {};
  onInterrupt.sa_sigaction = onBreak;
  sigemptyset(&onInterrupt.sa_mask);
  // No SA_RESTART: a write the break interrupts returns with what the system
  // accepted, and the writer looks at the breaks. No SA_RESETHAND: the
  // program never ends by the signal once the handler is set.
  onInterrupt.sa_flags = SA_SIGINFO;
  if (::sigaction(SIGINT, &onInterrupt, nullptr) == 0) {
    unblock(SIGINT);  // a SIGINT the parent left blocked would otherwise never come
  }
}

int SystemBreaks::count() {
  return breaksCome;
}

bool SystemBreaks::prepareEnding(int output) {
  discardWaitingKeys();
  wakeWaitingWrites();
  return firstBreakTyped != 0 && terminalEchoesCaretC(output);
}

}  // namespace symbols
