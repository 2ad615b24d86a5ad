#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "console/output/output_handle.h"
#include "console/output/write_all.h"

namespace symbols::support {

// A write call that writes the first byte, fails once with `error`, then
// writes the rest: the error of a call made after a partial write.
struct FailsOnceAfterAByte {
  static inline int error = 0;
  static inline int calls = 0;
  static inline std::string written;

  static void reset(int failure) {
    error = failure;
    calls = 0;
    written.clear();
  }

  static long write(OutputHandle /*output*/, const char* bytes, std::size_t size,
                    int& failure) noexcept {
    if (++calls == 2) {
      failure = error;
      return -1;
    }
    const std::size_t now = calls == 1 ? 1 : size;
    written.append(bytes, now);
    return static_cast<long>(now);
  }
};

// Writes "abc" to `output` through FailsOnceAfterAByte with `error`: made
// again, the write is whole; else it fails with the error, its first byte
// written.
inline void expectOneFailedCall(OutputHandle output, int error, bool madeAgain) {
  FailsOnceAfterAByte::reset(error);
  const WriteOutcome outcome = writeAll(output, "abc", FailsOnceAfterAByte::write);
  if (madeAgain) {
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.written, 3U);
    EXPECT_EQ(FailsOnceAfterAByte::calls, 3);
    EXPECT_EQ(FailsOnceAfterAByte::written, "abc");
  } else {
    EXPECT_EQ(outcome.error, error);
    EXPECT_EQ(outcome.written, 1U) << "the byte before the failure stays written";
    EXPECT_EQ(FailsOnceAfterAByte::calls, 2) << "not made again";
    EXPECT_EQ(FailsOnceAfterAByte::written, "a");
  }
  EXPECT_FALSE(outcome.ended);
}

}  // namespace symbols::support
