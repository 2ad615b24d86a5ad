#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace symbols::support {

// A fuzz input read as a word and a text: the first byte is the word's length,
// the bytes after it the word (as far as they go), the rest the text; both are
// cut to 255 bytes.
struct FindFirstInput {
  std::string_view word;
  std::string_view text;
};

FindFirstInput splitFindFirstInput(const std::uint8_t* data, std::size_t size);

// findFirst's answer worked out another way, with the standard library's search.
std::int16_t referenceFindFirst(std::string_view word, std::string_view text);

}  // namespace symbols::support
