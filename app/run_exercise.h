#pragma once

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "console/random_source.h"
#include "exercise/group_generator.h"
#include "exercise/symbol_row.h"
#include "exercise/word_search.h"

namespace symbols {

inline constexpr std::string_view StarRule =
    "********************************************************************************";
inline constexpr std::string_view RowHeading =
    "******************************* Riadok simvoliv ********************************";

// The most a run writes: its fixed lines, the listing and the row of the most
// positions, and the longer verdict. A console that holds a whole run before
// it hands it over needs this much room, and one end mark a statement.
inline constexpr std::size_t kLongestRunBytes =
    kLineEnd.size() + StarRule.size() + kLineEnd.size()          // header
    + kMostPositions * kListedCodeBytes                          // listing
    + 2 * kLineEnd.size() + RowHeading.size() + kLineEnd.size()  // heading
    + kMostPositions * kRowSymbolBytes                           // row
    + 2 * kLineEnd.size() + StarRule.size() + kLineEnd.size()    // closing rule
    + kLongestVerdictBytes + kLineEnd.size();                    // verdict
// Eight statements of the driver's, one a listed code, one a row symbol, the verdict.
inline constexpr std::size_t kMostRunStatements = 8 + 2 * kMostPositions + 1;

// The whole run, from the cleared screen to the verdict on ONE. Returns the
// exit status: 0 after a complete run, whatever the verdict; after a failed
// output statement, the failure report has been written and the status is
// the error code's low 8 bits.
int runExercise(Console& console, RandomSource& random);

}  // namespace symbols
