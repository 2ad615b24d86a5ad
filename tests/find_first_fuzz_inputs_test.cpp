// The fuzzer's seed inputs and every input that ever found a fault, checked
// in every build against the same reference as the fuzzer.
#include <gtest/gtest.h>

#include <filesystem>

#include "exercise/word_search.h"
#include "tests/fuzz/find_first_oracle.h"
#include "tests/support/files.h"

namespace symbols {
namespace {

TEST(FindFirstFuzzInputsTest, AgreeWithTheReferenceSearch) {
  int inputs = 0;
  for (const char* folder : {"find-first-corpus", "find-first-regressions"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SYMBOLS_FUZZ_INPUTS) / folder)) {
      const std::string bytes = testing::readFile(entry.path().string());
      const auto [word, text] = testing::splitFindFirstInput(
          reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      EXPECT_EQ(findFirst(word, text), testing::referenceFindFirst(word, text)) << entry.path();
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 6);
}

}  // namespace
}  // namespace symbols
