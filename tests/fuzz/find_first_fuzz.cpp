// libFuzzer target: findFirst against the standard library's search on words
// and texts of up to 255 bytes, code 0 included.
#include <cstddef>
#include <cstdint>

#include "exercise/word_search.h"
#include "tests/fuzz/find_first_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [word, text] = symbols::support::splitFindFirstInput(data, size);
  if (symbols::findFirst(word, text) != symbols::support::referenceFindFirst(word, text)) {
    __builtin_trap();
  }
  return 0;
}
