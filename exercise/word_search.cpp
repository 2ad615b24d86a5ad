#include "exercise/word_search.h"

#include <cassert>

namespace symbols {

SearchText makeSearchText(const SymbolRow& row) {
  SearchText text{};
  for (std::int16_t position = 1; position <= SymbolRow::kCapacity; ++position) {
    text[static_cast<std::size_t>(position - 1)] = row[position];
  }
  return text;
}

std::int16_t findFirst(std::string_view word, std::string_view text) {
  assert(word.size() <= SymbolRow::kCapacity && text.size() <= SymbolRow::kCapacity);
  if (word.empty() || word.size() > text.size()) {
    return 0;
  }
  // Every start is tried, so a match that begins inside a failed partial match
  // (O, O, N, E) is still found. Plain indexing: nothing here can throw.
  const std::size_t lastStart = text.size() - word.size();
  for (std::size_t start = 0; start <= lastStart; ++start) {
    std::size_t matched = 0;
    while (matched < word.size() && text[start + matched] == word[matched]) {
      ++matched;
    }
    if (matched == word.size()) {
      return static_cast<std::int16_t>(start + 1);
    }
  }
  return 0;
}

bool searchTargetWord(const RunState& state, RunOutput& output) {
  const SearchText text = makeSearchText(state.symbolRow);
  const std::int16_t targetPosition =
      findFirst(TargetWord, std::string_view(text.data(), text.size()));
  return output.line(targetPosition != 0 ? FoundVerdict : NotFoundVerdict, StatementPlace::Verdict);
}

}  // namespace symbols
