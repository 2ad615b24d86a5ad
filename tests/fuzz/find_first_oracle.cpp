/*
 * Splits a fuzz input into a word and a text that view the caller's bytes, and works out the
 * expected 1-based position of the first match, or 0.
 */
#include "tests/fuzz/find_first_oracle.h"

#include <algorithm>

namespace symbols::support {

namespace {
constexpr std::size_t kLongestText = 255;
}

FindFirstInput splitFindFirstInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return {};
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t wordLength = std::min<std::size_t>(data[0], bytes.size());
  // The word needs no cut, as one length byte holds at most 255.
  return {bytes.substr(0, wordLength), bytes.substr(wordLength, kLongestText)};
}

std::int16_t referenceFindFirst(std::string_view word, std::string_view text) {
  if (word.empty() || word.size() > text.size()) {
    return 0;
  }
  const auto found = std::search(text.begin(), text.end(), word.begin(), word.end());
  return found == text.end() ? 0 : static_cast<std::int16_t>(found - text.begin() + 1);
}

}  // namespace symbols::support
