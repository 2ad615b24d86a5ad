#include "console/break/system_breaks.h"

#include <initializer_list>

#include <termios.h>
#include <unistd.h>

#include "console/signals/signals-posix.h"

namespace symbols {

namespace {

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

}  // namespace

SystemBreaks::SystemBreaks() {
  countInterrupts();
}

int SystemBreaks::count() const {
  return interruptsCounted();
}

void SystemBreaks::acknowledge(int /*seen*/) {
  // Nothing to tell: a signal interrupts the call it comes in by itself.
}

// Keys typed ahead on the program's controlling terminal are its to discard
// only while its group is in the foreground; they belong to the foreground
// program otherwise. Any of the standard descriptors may be that terminal:
// tcgetpgrp fails on a terminal that is not the program's controlling one,
// and on a file or a pipe, which have no keys waiting.
void SystemBreaks::discardTypedKeys() {
  const pid_t group = ::getpgrp();
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::tcgetpgrp(descriptor) == group) {
      ::tcflush(descriptor, TCIFLUSH);
      return;
    }
  }
}

bool SystemBreaks::terminalShowedCaretC(int output) const {
  return firstInterruptTyped() && terminalEchoesCaretC(output);
}

void SystemBreaks::startWakeUps() {
  startWakeUpTimer();
}

void SystemBreaks::stopWakeUps() {
  stopWakeUpTimer();
}

}  // namespace symbols
