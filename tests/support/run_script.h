#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace symbols::support {

// The draws that make a run list the given groups, such as {"ONE", "40", ...}:
// the round count, then for each group its kind, its extent (its
// size less one, as the generator draws it) and its codes.
// Groups must hold 3 to 5 symbols of one kind, and neighbours must differ.
std::vector<std::int16_t> drawsForGroups(const std::vector<std::string>& groups);

// The groups joined: the row the run shows.
std::string rowOf(const std::vector<std::string>& groups);

// `count` groups of `symbolsEach` symbols: A groups and 0 groups taking turns.
std::vector<std::string> alternatingGroups(int count, int symbolsEach);

// The groups of the longest run, whose text is the longest too: 49 groups of
// five, the two-digit letter Y taking turns with signs, and no ONE, so the
// longer verdict.
std::vector<std::string> longestRunGroups();

}  // namespace symbols::support
