/*
 * Repeats the system's write until the bytes are out, a call fails for good or the watcher stops
 * it, and keeps the count written in each case.
 */
#include "console/output/write_all.h"

namespace symbols {

WriteOutcome writeAll(OutputHandle output, std::string_view bytes, SystemWrite write,
                      WriteWatcher* watcher) noexcept {
  WriteOutcome outcome;
  while (outcome.written < bytes.size()) {
    int error = 0;
    const long written =
        write(output, bytes.data() + outcome.written, bytes.size() - outcome.written, error);
    WriteCall call;
    bool waitInterrupted = false;
    if (written > 0) {
      call.written = static_cast<std::size_t>(written);
      // If a call takes 4 of 10 bytes, the next starts at offset 4 and asks for 6.
      outcome.written += call.written;
    } else if (written == 0) {
      outcome.error = kZeroByteWriteError;
      return outcome;
    } else {
      switch (kindOfWriteError(error)) {
        case WriteErrorKind::Interrupted:
          call.interrupted = true;
          break;
        case WriteErrorKind::WouldBlock:
          waitInterrupted = waitForRoom(output);
          call.interrupted = waitInterrupted;
          break;
        case WriteErrorKind::Fatal:
          outcome.error = error;
          return outcome;
      }
    }
    if (watcher == nullptr) {
      continue;
    }
    // An interrupted wait already means there was no room, so hasRoom is not asked then.
    call.left = bytes.size() - outcome.written;
    // Asked only where bytes are left, which a whole write never has.
    call.noRoom = call.left > 0 && (waitInterrupted || !hasRoom(output));
    // True after the last byte still sets ended, with nothing left unwritten.
    if (watcher->endsWrite(call)) {
      outcome.ended = true;
      return outcome;
    }
  }
  return outcome;
}

}  // namespace symbols
