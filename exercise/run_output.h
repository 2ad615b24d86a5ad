#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"

namespace symbols {

// The output statements of a run: a failure report names the one that
// failed by its number here, the first half of the report's place.
enum class StatementPlace : std::uint16_t {
  OpeningLineEnd = 0x1,
  OpeningStarRule = 0x2,
  ListedCode = 0x3,
  FirstLineEndAfterListing = 0x4,
  SecondLineEndAfterListing = 0x5,
  RowHeading = 0x6,
  RowSymbol = 0x7,
  FirstLineEndAfterRow = 0x8,
  SecondLineEndAfterRow = 0x9,
  ClosingStarRule = 0xA,
  Verdict = 0xB,
};

// The console as the exercise uses it: every output statement is followed by
// the output check, and the first failed check ends the run.
class RunOutput {
 public:
  explicit RunOutput(Console& console) : console_(console) {}

  Console& console() { return console_; }

  // The output check after the statement just written at `place`. False when
  // the console reports an error: the run must then stop at once.
  [[nodiscard]] bool check(StatementPlace place);

  // Hands over what the console still holds. The fault, when a statement was
  // not taken whole: the first such one, wherever the console found out.
  std::optional<OutputFault> finish();

 private:
  Console& console_;
};

}  // namespace symbols
