#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

#include "console/output_handle.h"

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

struct WriteOutcome {
  std::size_t accepted = 0;  // the bytes the system accepted, from the first on
  int error = 0;             // the system's error number for the write that failed, or 0
  bool stopped = false;      // `stop` was set, or a stuck write was cut short
};

// The error number for a write call that accepted nothing and named no error.
extern const int kTookNothing;

// What follows a write call that failed with `error`: 0 when the write may be
// tried again (on POSIX an interrupted call, or a descriptor that would block,
// once it has room), else the error it ends with. `stuck` is set when the
// write, waiting for room, was cut short (on POSIX by a signal, on Windows by
// another thread cancelling it) before it accepted anything.
int afterFailedWrite(OutputHandle output, int error, bool& stuck) noexcept;

// What a stuck write cut short means to writeAll.
enum class WhenStuck {
  Retry,  // nothing: the call is made again
  Stop,   // someone wants out: the rest is left unwritten
};

// Writes every byte to `output`: a short write goes on with the rest. On
// POSIX an interrupted write is tried again and a descriptor that would block
// is waited for. A call that accepts nothing and names no error is a failure,
// not a reason to try again. The bytes accepted before a failure stay written.
// Where `stop` is given, it is looked at before each call: once it is set, the
// rest is left unwritten; so it is after a stuck write was cut short, with
// WhenStuck::Stop. Async-signal-safe.
WriteOutcome writeAll(OutputHandle output, std::string_view bytes, SystemWrite write = systemWrite,
                      const std::atomic<bool>* stop = nullptr,
                      WhenStuck whenStuck = WhenStuck::Retry) noexcept;

}  // namespace symbols
