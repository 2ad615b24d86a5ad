#pragma once

#include <cstddef>
#include <string_view>

#include "console/output/output_handle.h"

namespace symbols {

// One call of the system's write: the bytes it wrote, or -1 with the system's
// error number (errno, GetLastError()) in `error`, which is set only then. A
// test puts its own in.
using SystemWrite = long (*)(OutputHandle output, const char* bytes, std::size_t size,
                             int& error) noexcept;

// The platform's own write call.
long systemWrite(OutputHandle output, const char* bytes, std::size_t size, int& error) noexcept;

// Closes `output`: 0, or the system's error number.
using SystemClose = int (*)(OutputHandle output) noexcept;

// The platform's own close.
int systemClose(OutputHandle output) noexcept;

// The error number a write ends with when a call writes zero bytes and names
// no error: trying again would spin.
extern const int kZeroByteWriteError;

// What the error of a failed write call means for the write.
enum class WriteErrorKind {
  Interrupted,  // a signal (POSIX) or a cancel from another thread (Windows): call again
  WouldBlock,   // a non-blocking descriptor has no room: wait for room, then call again
  Fatal,        // the write fails with this error
};

// Only answers.
WriteErrorKind kindOfWriteError(int error) noexcept;

// Whether `output` has room for a write that would not wait. Only answers; on
// Windows, where only a waiting write is cancelled, always false.
bool hasRoom(OutputHandle output) noexcept;

// Waits until `output` has room. True when the wait was interrupted (by a
// signal) before the room came. Where the system cannot wait for the
// descriptor (poll fails), it sleeps a millisecond instead, and the write
// tries again.
bool waitForRoom(OutputHandle output) noexcept;

// What one call of a write came to, as its watcher is told.
struct WriteCall {
  std::size_t written = 0;   // the bytes this call wrote
  std::size_t left = 0;      // the bytes of the write still unwritten after it
  bool interrupted = false;  // it, or its wait for room, was interrupted
  bool noRoom = false;       // bytes are left and the output has no room for them
};

// Told of every call of a write, it decides whether the write goes on.
class WriteWatcher {
 public:
  // After each call, the last one too. True ends the write there, its rest
  // unwritten.
  virtual bool endsWrite(const WriteCall& call) = 0;

 protected:
  ~WriteWatcher() = default;
};

struct WriteOutcome {
  std::size_t written = 0;  // the bytes written, from the first on
  int error = 0;            // the system's error number for the call that failed, or 0
  bool ended = false;       // the watcher ended the write, its rest unwritten
};

// Writes every byte to `output`: after a partial write it goes on with the
// rest, after an interrupted call it calls again, and a descriptor that would
// block is waited for; a call that fails otherwise, or writes zero bytes,
// fails the write. The bytes written before a failure stay written. Where a
// `watcher` is given, it may end the write after any call.
WriteOutcome writeAll(OutputHandle output, std::string_view bytes, SystemWrite write = systemWrite,
                      WriteWatcher* watcher = nullptr) noexcept;

}  // namespace symbols
