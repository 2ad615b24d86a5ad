// The console fuzzer's seed inputs and every input that ever found a fault,
// checked in every build against the same model as the fuzzer.
#include <gtest/gtest.h>

#include "tests/fuzz/console_case.h"
#include "tests/support/files.h"

namespace symbols {
namespace {

TEST(ConsoleFuzzInputsTest, AgreeWithThePlainModel) {
  const std::vector<support::FuzzInput> inputs = support::fuzzInputs("console");
  for (const support::FuzzInput& input : inputs) {
    EXPECT_EQ(support::checkConsoleCase(reinterpret_cast<const std::uint8_t*>(input.bytes.data()),
                                        input.bytes.size()),
              "")
        << input.path;
  }
  EXPECT_GE(inputs.size(), 11U);
}

}  // namespace
}  // namespace symbols
