#pragma once

#include <cstddef>
#include <string_view>

#include "console/output_handle.h"

namespace symbols {

struct WriteOutcome {
  std::size_t accepted = 0;  // the bytes the system took, from the first on
  int error = 0;             // the system's error number for the write that failed, or 0
};

// Writes every byte to `output`: a short write goes on with the rest, an
// interrupted write is tried again, and a descriptor that would block is
// waited for. The bytes accepted before a failure stay written.
// Async-signal-safe.
WriteOutcome writeAll(OutputHandle output, std::string_view bytes) noexcept;

}  // namespace symbols
