#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace symbols {

enum class SymbolKind : std::int16_t { None = 0, Letter = 1, Digit = 2, Sign = 3 };

// A fixed table of 255 entries at positions 1 to 255.
template <typename Entry>
class PositionTable {
 public:
  static constexpr std::int16_t kCapacity = 255;

  Entry& operator[](std::int16_t position) { return entries_[index(position)]; }
  const Entry& operator[](std::int16_t position) const { return entries_[index(position)]; }

 private:
  static std::size_t index(std::int16_t position) {
    assert(position >= 1 && position <= kCapacity);
    return static_cast<std::size_t>(position - 1);
  }

  std::array<Entry, kCapacity> entries_{};
};

using CodeTable = PositionTable<std::int16_t>;
using SymbolRow = PositionTable<char>;

// The one record of a run. Every field starts at 0: every code 0, every
// character the one with code 0, both kinds no kind.
struct RunState {
  std::int16_t roundNumber = 0;
  std::int16_t lastPosition = 0;  // the position being filled; afterwards the last filled one
  SymbolKind currentKind = SymbolKind::None;
  std::int16_t nextPosition = 0;  // the first free position
  SymbolKind previousKind = SymbolKind::None;
  // The extent drawn for the latest group of each kind: Letter, Digit, Sign.
  std::array<std::int16_t, 3> groupExtents{};
  CodeTable codeTable;
  SymbolRow symbolRow;

  std::int16_t& groupExtent(SymbolKind kind) {
    assert(kind != SymbolKind::None);
    return groupExtents[static_cast<std::size_t>(kind) - 1];
  }
};

}  // namespace symbols
