#pragma once

#include <array>
#include <cstddef>
#include <numeric>
#include <span>
#include <string_view>

#include "console/output/console.h"
#include "console/random/random_source.h"
#include "exercise/group_generator.h"
#include "exercise/run_output.h"
#include "exercise/symbol_row.h"
#include "exercise/word_search.h"

namespace symbols {

inline constexpr std::string_view StarRule =
    "********************************************************************************";
inline constexpr std::string_view RowHeading =
    "******************************* Riadok simvoliv ********************************";

// One of the driver's own statements: a fixed line and its line end, or with
// no text a line end alone.
struct FixedLine {
  std::string_view text;
  StatementPlace place;
};

// The driver's statements, in the order they stand on the screen: before the
// listing, between the listing and the row, and between the row and the
// verdict.
inline constexpr std::array kOpeningLines{FixedLine{"", StatementPlace::OpeningLineEnd},
                                          FixedLine{StarRule, StatementPlace::OpeningStarRule}};
inline constexpr std::array kLinesAfterListing{
    FixedLine{"", StatementPlace::FirstLineEndAfterListing},
    FixedLine{"", StatementPlace::SecondLineEndAfterListing},
    FixedLine{RowHeading, StatementPlace::RowHeading}};
inline constexpr std::array kLinesAfterRow{FixedLine{"", StatementPlace::FirstLineEndAfterRow},
                                           FixedLine{"", StatementPlace::SecondLineEndAfterRow},
                                           FixedLine{StarRule, StatementPlace::ClosingStarRule}};

constexpr std::size_t bytesOf(std::span<const FixedLine> lines) {
  return std::accumulate(lines.begin(), lines.end(), std::size_t{0},
                         [](std::size_t bytes, const FixedLine& line) {
                           return bytes + line.text.size() + kLineEnd.size();
                         });
}

// The most a run writes: its fixed lines, the listing and the row of the most
// positions, and the longer verdict. A console that buffers a whole run and
// flushes it in one write needs this much room, and one end mark a statement.
inline constexpr std::size_t kLongestRunBytes =
    bytesOf(kOpeningLines) + kMostPositions * kListedCodeBytes + bytesOf(kLinesAfterListing) +
    kMostPositions * kRowSymbolBytes + bytesOf(kLinesAfterRow) + kLongestVerdictBytes +
    kLineEnd.size();
// The fixed lines, one statement a listed code and one a row symbol, the verdict.
inline constexpr std::size_t kMostRunStatements = kOpeningLines.size() + kMostPositions +
                                                  kLinesAfterListing.size() + kMostPositions +
                                                  kLinesAfterRow.size() + 1;

// The whole run, from the cleared screen to the verdict on ONE. Returns the
// exit status: 0 after a complete run, whatever the verdict; after a failed
// output statement, the failure report has been written and the status is
// the error code's low 8 bits; 255 after a break.
int runExercise(RunOutput& output, RandomSource& random);

}  // namespace symbols
