// A tested build has its C++ library check every index: libstdc++'s
// assertions or libc++'s own, whichever library the build uses.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string_view>

namespace symbols {
namespace {

TEST(LibraryChecksTest, AnIndexPastTheEndStopsTheProgram) {
#if GTEST_HAS_DEATH_TEST
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Read through a volatile, so that the compiler cannot see the index.
  const auto past = [](std::size_t size) {
    volatile std::size_t index = size;
    return static_cast<std::size_t>(index);
  };
  std::array<char, 4> storage{'O', 'N', 'E', '!'};
  const std::span<char> bytes(storage);
  const std::string_view text("ONE");
  EXPECT_DEATH((void)bytes[past(bytes.size())], "");
  EXPECT_DEATH((void)text[past(text.size() + 1)], "");
#else
  GTEST_SKIP() << "GoogleTest runs no death tests on this system";
#endif
}

}  // namespace
}  // namespace symbols
