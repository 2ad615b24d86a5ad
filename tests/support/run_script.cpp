/*
 * Turns the groups a test wants to see into the numbers a random source must give for them, and
 * builds sample groups. drawsForGroups checks the groups as it goes and throws
 * std::invalid_argument for a script no run could follow, with drawsFor translating each symbol.
 * The order of the pushes is the order of the draws, so it must match the generator's.
 */
#include "tests/support/run_script.h"

#include <stdexcept>

#include "tests/support/symbol_classes.h"

namespace symbols::support {

namespace {

// The kind's draw (kind - 1) and the draw that gives `symbol`.
struct SymbolDraws {
  std::int16_t kind;
  std::int16_t code;
};

SymbolDraws drawsFor(char symbol) {
  const SymbolClass symbolClass = classOf(symbol);
  if (symbolClass == SymbolClass::None) {
    throw std::invalid_argument(std::string("no symbol: ") + symbol);
  }
  // The code is the distance from the first symbol of the class, so that first symbol itself gives
  // 0.
  return {static_cast<std::int16_t>(symbolClass),
          static_cast<std::int16_t>(symbol - firstOf(symbolClass))};
}

}  // namespace

std::vector<std::int16_t> drawsForGroups(const std::vector<std::string>& groups) {
  if (groups.size() < 10 || groups.size() > 49) {
    throw std::invalid_argument("a run has 10 to 49 groups");
  }
  // The count is drawn as its excess over 10: 10 groups give 0, 49 give 39.
  std::vector<std::int16_t> draws{static_cast<std::int16_t>(groups.size() - 10)};
  // No class converts to -1 here, so the first group passes the neighbour check.
  std::int16_t previousKind = -1;
  for (const std::string& group : groups) {
    if (group.size() < 3 || group.size() > 5) {
      throw std::invalid_argument("a group holds 3 to 5 symbols: " + group);
    }
    const std::int16_t kind = drawsFor(group[0]).kind;
    if (kind == previousKind) {
      throw std::invalid_argument("neighbouring groups of one kind: " + group);
    }
    previousKind = kind;
    draws.push_back(kind);
    // Sizes 3, 4 and 5 become the draws 0, 1 and 2.
    draws.push_back(static_cast<std::int16_t>(group.size() - 3));
    for (const char symbol : group) {
      const SymbolDraws symbolDraws = drawsFor(symbol);
      if (symbolDraws.kind != kind) {
        throw std::invalid_argument("a group of mixed kinds: " + group);
      }
      draws.push_back(symbolDraws.code);
    }
  }
  return draws;
}

std::string rowOf(const std::vector<std::string>& groups) {
  std::string row;
  for (const std::string& group : groups) {
    row += group;
  }
  return row;
}

std::vector<std::string> alternatingGroups(int count, int symbolsEach) {
  std::vector<std::string> groups;
  for (int group = 0; group < count; ++group) {
    // Even positions get A and odd ones 0, so neighbours always differ in kind.
    groups.push_back(
        std::string(static_cast<std::size_t>(symbolsEach), group % 2 == 0 ? 'A' : '0'));
  }
  return groups;
}

std::vector<std::string> longestRunGroups() {
  std::vector<std::string> groups;
  for (int group = 0; group < 49; ++group) {
    groups.push_back(group % 2 == 0 ? "YYYYY" : "+*+*+");
  }
  return groups;
}

}  // namespace symbols::support
