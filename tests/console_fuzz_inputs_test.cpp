// The console fuzzer's seed inputs and every input that ever found a fault,
// checked in every build against the same model as the fuzzer.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fuzz/console_case.h"
#include "tests/support/files.h"

namespace symbols {
namespace {

TEST(ConsoleFuzzInputsTest, AgreeWithThePlainModel) {
  int inputs = 0;
  for (const char* folder : {"console-corpus", "console-regressions"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SYMBOLS_FUZZ_INPUTS) / folder)) {
      const std::string bytes = testing::readFile(entry.path().string());
      EXPECT_EQ(testing::checkConsoleCase(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size()),
                "")
          << entry.path();
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 7);
}

}  // namespace
}  // namespace symbols
