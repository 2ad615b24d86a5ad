#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exercise/run_output.h"
#include "exercise/run_state.h"

namespace symbols {

inline constexpr std::string_view TargetWord = "ONE";
inline constexpr std::string_view FoundVerdict = "Slovo \"ONE\" znaideno!!!";
inline constexpr std::string_view NotFoundVerdict =
    "***************  Slovo \"ONE\" neznaideno!!! ***************";
inline constexpr std::size_t kLongestVerdictBytes =
    std::max(FoundVerdict.size(), NotFoundVerdict.size());

// The whole symbol row, positions 1 to 255, the code-0 characters above
// lastPosition included: a code 0 is an ordinary character here, not an end.
using SearchText = std::array<char, SymbolRow::kCapacity>;

SearchText makeSearchText(const SymbolRow& row);

// The position, counted from 1, at which `word` first occurs in `text`, codes
// compared exactly; 0 when it does not occur, when the word is empty and when
// it is longer than the text. Both hold at most 255 characters.
std::int16_t findFirst(std::string_view word, std::string_view text);

// Looks for ONE in the whole row and writes the verdict line, one output
// statement with its line end. False when the output check failed.
[[nodiscard]] bool searchTargetWord(const RunState& state, RunOutput& output);

}  // namespace symbols
