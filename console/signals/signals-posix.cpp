#include "console/signals/signals-posix.h"

#include <csignal>
#include <limits>

#include <sys/time.h>

#include "console/signals/signals.h"

namespace symbols {

namespace {

// What the SIGINT handler records: the run's own thread reads it. The handler
// runs with SIGINT blocked, so two of them never meet in the count.
volatile std::sig_atomic_t interruptsCome = 0;
volatile std::sig_atomic_t firstTyped = 0;

bool typedOnATerminal([[maybe_unused]] const siginfo_t& info) {
#ifdef SI_KERNEL
  return info.si_code == SI_KERNEL;
#else
  return true;  // the system does not tell a typed key from a sent signal
#endif
}

void onInterrupt(int /*signal*/, siginfo_t* info, void* /*context*/) {
  if (interruptsCome == 0) {
    firstTyped = typedOnATerminal(*info) ? 1 : 0;
  }
  if (interruptsCome <
      std::numeric_limits<std::sig_atomic_t>::max()) {  // safety bound: no overflow
    interruptsCome = interruptsCome + 1;
  }
}

// Only interrupts the call it comes in.
void onWakeUp(int /*signal*/) {}

void unblock(int number) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, number);
  ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

void ignore(int number) {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  ::sigaction(number, &ignored, nullptr);
}

void setWakeUpTimer(suseconds_t every) {
  const timeval interval{0, every};
  const itimerval timer{interval, interval};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

void countInterrupts() {
  struct sigaction before {};
  if (::sigaction(SIGINT, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction counting {};
  counting.sa_sigaction = onInterrupt;
  sigemptyset(&counting.sa_mask);
  counting.sa_flags = SA_SIGINFO;
  if (::sigaction(SIGINT, &counting, nullptr) == 0) {
    unblock(SIGINT);
  }
}

int interruptsCounted() {
  return interruptsCome;
}

bool firstInterruptTyped() {
  return firstTyped != 0;
}

void startWakeUpTimer() {
  struct sigaction wakeUp {};
  wakeUp.sa_handler = onWakeUp;
  sigemptyset(&wakeUp.sa_mask);
  ::sigaction(SIGALRM, &wakeUp, nullptr);  // no SA_RESTART: the interrupted call returns
  unblock(SIGALRM);
  setWakeUpTimer(20'000);
}

void stopWakeUpTimer() {
  setWakeUpTimer(0);
}

void ignoreFileSizeSignal() {
  ignore(SIGXFSZ);
}

void ignoreBrokenPipeSignal() {
  ignore(SIGPIPE);
}

}  // namespace symbols
