/*
 * Fills the run's code table with random symbol groups and lists each code once it is stored.
 * generateGroups draws the number of rounds; each round then draws a kind, an extent and one code
 * per position from the same random source, so the order of the draws shapes the run. RunState
 * carries the position from group to group: nextPosition must be at least 1 on entry, since a
 * fresh state holds 0 and the table asserts on that. A failed output check ends the loops at once.
 */
#include "exercise/group_generator.h"

#include <cassert>

namespace symbols {

namespace {

constexpr std::int16_t kFewestRounds = 10;
constexpr std::int16_t kRoundCountChoices = 40;  // 10 to 49 rounds
constexpr std::int16_t kKindChoices = 3;
constexpr std::int16_t kSmallestExtent = 2;  // an extent of 2 fills 3 positions
constexpr std::int16_t kExtentChoices = 3;

constexpr std::int16_t kLetterChoices = 25;  // A to Y
constexpr std::int16_t kDigitChoices = 9;    // 0 to 8
constexpr std::int16_t kSignChoices = 3;     // '*', '+' and ',', the comma drawn again
constexpr std::int16_t kComma = ',';

static_assert(kFewestRounds + kRoundCountChoices - 1 == kMostRounds);
static_assert(kSmallestExtent + kExtentChoices - 1 + 1 == kLargestGroup);
// The lowest code is the asterisk and the highest the letter Y: two digits each.
static_assert('*' >= 10 && 'A' + kLetterChoices - 1 <= 99 && '0' + kDigitChoices - 1 <= 99);

std::int16_t drawFrom(RandomSource& random, std::int16_t choices, char first) {
  return static_cast<std::int16_t>(random.random(choices) + first);
}

std::int16_t drawSign(RandomSource& random) {
  // The draw can give a comma, which is no symbol: the position is drawn again.
  for (;;) {
    // Draws 0, 1 and 2 give the codes 42, 43 and 44; 44 is the comma and goes round again.
    if (const std::int16_t code = drawFrom(random, kSignChoices, '*'); code != kComma) {
      return code;
    }
  }
}

std::int16_t drawCode(SymbolKind kind, RandomSource& random) {
  switch (kind) {
    case SymbolKind::Letter:
      return drawFrom(random, kLetterChoices, 'A');
    case SymbolKind::Digit:
      return drawFrom(random, kDigitChoices, '0');
    case SymbolKind::Sign:
      return drawSign(random);
    case SymbolKind::None:
      break;
  }
  assert(false && "a group always has a kind");
  return 0;
}

}  // namespace

bool generateGroups(RunState& state, RandomSource& random, RunOutput& output) {
  const auto roundCount =
      static_cast<std::int16_t>(random.random(kRoundCountChoices) + kFewestRounds);
  for (std::int16_t round = 1; round <= roundCount; ++round) {
    state.roundNumber = round;
    const SymbolKind kind = chooseKind(state, random);
    if (!fillGroup(state, kind, random, output)) {
      return false;
    }
  }
  return true;
}

SymbolKind chooseKind(RunState& state, RandomSource& random) {
  // Saved before the loop overwrites it. In the first round of a fresh state it is None, which no
  // draw gives, so the first draw stands.
  state.previousKind = state.currentKind;
  do {
    state.currentKind = static_cast<SymbolKind>(random.random(kKindChoices) + 1);
  } while (state.currentKind == state.previousKind);
  return state.currentKind;
}

bool fillGroup(RunState& state, SymbolKind kind, RandomSource& random, RunOutput& output) {
  std::int16_t& extent = state.groupExtent(kind);
  extent = static_cast<std::int16_t>(random.random(kExtentChoices) + kSmallestExtent);
  // The end is inclusive: from position 1 with extent 2, positions 1, 2 and 3 are filled and
  // nextPosition becomes 4.
  const auto groupEnd = static_cast<std::int16_t>(state.nextPosition + extent);
  for (std::int16_t position = state.nextPosition; position <= groupEnd; ++position) {
    state.lastPosition = position;
    const std::int16_t code = drawCode(kind, random);
    state.codeTable[position] = code;
    // On failure the code is already stored and lastPosition names it, while nextPosition still
    // points at the group's start.
    if (!output.listedCode(code)) {
      return false;
    }
  }
  state.nextPosition = static_cast<std::int16_t>(state.nextPosition + extent + 1);
  return true;
}

}  // namespace symbols
