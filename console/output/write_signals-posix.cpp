/*
 * Sets SIGXFSZ or SIGPIPE to ignored for the whole process, so that the write fails with EFBIG or
 * EPIPE instead.
 */
#include "console/output/write_signals.h"

#include <csignal>

namespace symbols {

namespace {

void ignoreSignal(int number) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(number, &ignore, nullptr);
}

}  // namespace

void ignoreFileSizeLimitSignal() {
  ignoreSignal(SIGXFSZ);
}

void ignoreBrokenPipes() {
  ignoreSignal(SIGPIPE);
}

}  // namespace symbols
