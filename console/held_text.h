#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

#include "console/output_handle.h"
#include "console/write_all.h"

namespace symbols {

// The ended statements a console holds and has not handed to the system yet,
// published for the break handler, which may look at them at any moment and
// must lose nothing the run has ended. Lock-free atomics are safe to read in a
// signal handler and from another thread.
struct HeldText {
  OutputHandle output{};
  SystemWrite write = systemWrite;
  const char* bytes = nullptr;
  // The ended statements' bytes, from bytes[0] on; stored with release after
  // the bytes themselves.
  std::atomic<std::size_t> endedBytes{0};
  // A write of them is under way: how much of it the system has taken is not
  // known, so none of it may be written again.
  std::atomic<bool> handingOver{false};
};

static_assert(std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// What a break hands over of `held` before its ^C: the ended statements, unless
// a write of them is under way, whose part the system took stays as it is.
// Async-signal-safe.
inline void handOverAtBreak(const HeldText& held) noexcept {
  if (!held.handingOver.load()) {
    const std::size_t ended = held.endedBytes.load(std::memory_order_acquire);
    (void)writeAll(held.output, std::string_view(held.bytes, ended), held.write);
  }
}

}  // namespace symbols
