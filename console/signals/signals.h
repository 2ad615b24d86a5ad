#pragma once

namespace symbols {

// The signals a write can raise, turned into the write's own error, each set
// at the moment its behaviour is needed. Windows has neither signal: there
// both calls do nothing. The breaks' signals are in signals-posix.h; every
// signal disposition the program sets is set in signals-posix.cpp.

// SIGXFSZ ignored: a write past the file size limit fails with EFBIG, so that
// the run ends with a failure report instead of by the signal. Set before the
// first write.
void ignoreFileSizeSignal();

// SIGPIPE ignored: a write to a pipe whose reader has gone fails with EPIPE.
// Set only before a failure report, so that the report's own write cannot end
// the program before it exits with the failure's status; until then a reader
// that goes away ends the program by the signal, as it ends any program that
// writes to a pipe.
void ignoreBrokenPipeSignal();

}  // namespace symbols
