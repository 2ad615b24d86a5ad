#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

// The console as the exercise uses it: the run's output statements, each of
// which writes its text and then makes the output check. Nothing else in the
// exercise writes to the console, so no statement can go unchecked. Each
// statement returns false when its check failed: the run must then stop at
// once, and the console drops whatever it is given afterwards.
class RunOutput {
 public:
  explicit RunOutput(Console& console) : console_(console) {}

  // Clears the screen, before the first statement.
  void beginScreen();

  // A line end alone.
  [[nodiscard]] bool lineEnd(StatementPlace place);
  // `text` and its line end: a fixed line or the verdict.
  [[nodiscard]] bool line(std::string_view text, StatementPlace place);
  // A listed code in decimal and its space.
  [[nodiscard]] bool listedCode(std::int16_t code);
  // A row symbol and its space.
  [[nodiscard]] bool rowSymbol(char symbol);

  // Hands over what the console still holds and closes the output. The fault,
  // when a statement was not accepted whole: the first such one, wherever the
  // console found out.
  std::optional<OutputFault> finish();

  // Writes the failure report line, after finish().
  void report(std::string_view line);

 private:
  [[nodiscard]] bool check(StatementPlace place);

  Console& console_;
};

}  // namespace symbols
