#pragma once

#include <cstddef>
#include <cstdint>

#include "console/random/random_source.h"
#include "exercise/run_output.h"
#include "exercise/run_state.h"

namespace symbols {

// A run draws at most 49 rounds of at most 5 symbols: at most 245 positions.
inline constexpr std::int16_t kMostRounds = 49;
inline constexpr std::int16_t kLargestGroup = 5;
inline constexpr std::int16_t kMostPositions = kMostRounds * kLargestGroup;
static_assert(kMostPositions <= CodeTable::kCapacity, "no position needs a bound test");
// Every listed code is two digits, followed by a space.
inline constexpr std::size_t kListedCodeBytes = 3;

// Draws 10 to 49 rounds, one group of 3 to 5 symbols each, stores their codes
// in the code table from position 1 on and lists each code the moment it is
// stored. False when an output check failed; the run then ends at that code.
[[nodiscard]] bool generateGroups(RunState& state, RandomSource& random, RunOutput& output);

// The round's kind, never the kind of the round before.
SymbolKind chooseKind(RunState& state, RandomSource& random);

// Draws the group's extent, then fills and lists its positions one by one, and
// moves nextPosition past the group. `kind` is Letter, Digit or Sign.
[[nodiscard]] bool fillGroup(RunState& state, SymbolKind kind, RandomSource& random,
                             RunOutput& output);

}  // namespace symbols
