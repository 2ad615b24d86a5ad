#pragma once

#include <cstddef>
#include <string_view>

#include "console/break/breaks.h"
#include "console/output/output_handle.h"

namespace symbols {

// One call of the system's write: the bytes it accepted, or -1 with the system's
// error number (errno, GetLastError()) in `error`. A test puts its own in.
using SystemWrite = long (*)(OutputHandle output, const char* bytes, std::size_t size,
                             int& error) noexcept;

// The platform's own write call.
long systemWrite(OutputHandle output, const char* bytes, std::size_t size, int& error) noexcept;

// Closes `output`: 0, or the system's error number.
using SystemClose = int (*)(OutputHandle output) noexcept;

// The platform's own close.
int systemClose(OutputHandle output) noexcept;

// The error number for a write call that accepted nothing and named no error.
extern const int kTookNothing;

// What a write call that failed with `error` means.
struct FailedWrite {
  int error = 0;          // the error the write ends with; 0: the call may be made again
  bool cutShort = false;  // a signal (POSIX) or another thread (Windows) cut the call short
  bool stuck = false;     // and it was waiting for room the output did not have
};

// On POSIX an interrupted call is cut short, stuck where the output has no
// room; a descriptor that would block (non-blocking, left so by another
// program) is waited for, and a wait cut short is stuck. On Windows a
// cancelled call is cut short and stuck.
FailedWrite afterFailedWrite(OutputHandle output, int error) noexcept;

// Which breaks leave the rest of a write unwritten.
enum class BreakRule {
  None,  // none: a failure report
  // The run's writes: once a break has come, a call cut short or that accepted
  // less than it was given ends the write.
  First,
  // The ending's writes, after the first break: they go on through later
  // breaks while they make progress; once a later break has come, a call cut
  // short while stuck ends the write.
  LaterWhenStuck,
};

struct WriteOutcome {
  std::size_t accepted = 0;  // the bytes the system accepted, from the first on
  int error = 0;             // the system's error number for the write that failed, or 0
  bool stopped = false;      // a break left the rest unwritten
};

// Writes every byte to `output`: a short write goes on with the rest, and a
// call cut short is made again, unless a break ends the write by `rule`. A
// call that accepts nothing and names no error is a failure, not a reason to
// try again. The bytes accepted before a failure stay written.
WriteOutcome writeAll(OutputHandle output, std::string_view bytes, SystemWrite write = systemWrite,
                      Breaks* breaks = nullptr, BreakRule rule = BreakRule::None) noexcept;

}  // namespace symbols
