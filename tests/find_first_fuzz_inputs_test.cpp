// The fuzzer's seed inputs and every input that ever found a fault, checked
// in every build against the same reference as the fuzzer.
#include <gtest/gtest.h>

#include "exercise/word_search.h"
#include "tests/fuzz/find_first_oracle.h"
#include "tests/support/files.h"

namespace symbols {
namespace {

TEST(FindFirstFuzzInputsTest, AgreeWithTheReferenceSearch) {
  const std::vector<support::FuzzInput> inputs = support::fuzzInputs("find-first");
  for (const support::FuzzInput& input : inputs) {
    const auto [word, text] = support::splitFindFirstInput(
        reinterpret_cast<const std::uint8_t*>(input.bytes.data()), input.bytes.size());
    EXPECT_EQ(findFirst(word, text), support::referenceFindFirst(word, text)) << input.path;
  }
  EXPECT_GE(inputs.size(), 6U);
}

}  // namespace
}  // namespace symbols
