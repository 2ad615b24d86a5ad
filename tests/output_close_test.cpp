// The end of the output and the report after it, through fake write and
// close calls: which stream a report goes to, before and after the close.
#include "console/output_close.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

namespace symbols {
namespace {

// A handle that names nothing: a number on POSIX, a pointer on Windows.
template <typename Handle = OutputHandle>
Handle fakeHandle(std::intptr_t number) {
  if constexpr (std::is_pointer_v<Handle>) {
    return reinterpret_cast<Handle>(number);  // NOLINT(performance-no-int-to-ptr)
  } else {
    return static_cast<Handle>(number);
  }
}

const OutputHandle kOutput = fakeHandle(1);
const OutputHandle kFallback = fakeHandle(2);

// What each fake handle was given, which of them refuse every write, and the
// closes asked for.
struct FakeSystem {
  static inline std::map<OutputHandle, std::string> written;
  static inline std::map<OutputHandle, bool> refuses;
  static inline int closeError = 0;
  static inline int closes = 0;

  static void reset() {
    written.clear();
    refuses.clear();
    closeError = 0;
    closes = 0;
  }
  static long write(OutputHandle output, const char* bytes, std::size_t size, int& error) noexcept {
    if (refuses[output]) {
      error = 5;  // any error: the report only needs to know it failed
      return -1;
    }
    written[output].append(bytes, size);
    return static_cast<long>(size);
  }
  // The close fails, but the handle stays as it was, as a close that the
  // system refused before it did anything.
  static int close(OutputHandle /*output*/) noexcept {
    ++closes;
    return closeError;
  }
};

class OutputCloseTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeSystem::reset(); }

  std::atomic<bool> closed_{false};
  OutputClose outputClose_{kOutput, kFallback, FakeSystem::write, FakeSystem::close, closed_};
};

TEST_F(OutputCloseTest, BeforeTheCloseAReportGoesToTheOutputWhileItTakesIt) {
  outputClose_.report("Runtime error 110 at 0003:0004.\r\n");
  EXPECT_EQ(FakeSystem::written[kOutput], "Runtime error 110 at 0003:0004.\r\n");
  EXPECT_EQ(FakeSystem::written[kFallback], "");

  FakeSystem::refuses[kOutput] = true;
  outputClose_.report("Runtime error 112 at 0001:0001.\r\n");
  EXPECT_EQ(FakeSystem::written[kFallback], "Runtime error 112 at 0001:0001.\r\n")
      << "the output refused it";
  EXPECT_FALSE(closed_.load());
}

TEST_F(OutputCloseTest, OnceTheCloseIsTriedNothingMoreGoesToTheOutputWhateverItReturned) {
  for (const int closeError : {0, 5}) {
    SCOPED_TRACE("the close returned " + std::to_string(closeError));
    FakeSystem::reset();
    FakeSystem::closeError = closeError;
    std::atomic<bool> closed{false};
    OutputClose outputClose(kOutput, kFallback, FakeSystem::write, FakeSystem::close, closed);
    EXPECT_EQ(outputClose.close(), closeError);
    EXPECT_EQ(FakeSystem::closes, 1);
    EXPECT_TRUE(closed.load()) << "a break must find the output closed";
    outputClose.report("Runtime error 112 at 000B:0045.\r\n");
    EXPECT_EQ(FakeSystem::written[kOutput], "") << "the output is no longer the run's";
    EXPECT_EQ(FakeSystem::written[kFallback], "Runtime error 112 at 000B:0045.\r\n");
  }
}

TEST(OutputCloseWithoutACloseTest, LeavesTheOutputOpenAndItsReportsThere) {
  FakeSystem::reset();
  std::atomic<bool> closed{false};
  OutputClose outputClose(kOutput, kFallback, FakeSystem::write, nullptr, closed);
  EXPECT_EQ(outputClose.close(), 0);
  EXPECT_FALSE(closed.load());
  outputClose.report("report\r\n");
  EXPECT_EQ(FakeSystem::written[kOutput], "report\r\n");
  EXPECT_EQ(FakeSystem::written[kFallback], "");
}

}  // namespace
}  // namespace symbols
