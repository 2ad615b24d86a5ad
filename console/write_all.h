#pragma once

#include <string_view>

namespace symbols {

// Writes every byte to `fd`: a short write goes on with the rest, an interrupted
// write is tried again, and a descriptor that would block is waited for. Returns
// 0, or the errno of the write that failed; the bytes accepted before it stay
// written. Async-signal-safe.
int writeAll(int fd, std::string_view bytes) noexcept;

}  // namespace symbols
