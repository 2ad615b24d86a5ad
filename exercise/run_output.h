#pragma once

#include <cstdint>
#include <string_view>

#include "console/output/console.h"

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

// The console as the run uses it: the run's output statements, each of which
// writes its text and then makes the output check. The run is given this, not
// the console, so no statement can go unchecked. Each statement returns false
// when its check failed: the run must then stop at once, and the console drops
// whatever it is given afterwards.
class RunOutput {
 public:
  explicit RunOutput(Console& console) : console_(console) {}

  // Clears the screen, before the first statement.
  void beginScreen();

  // `text` and its line end: a fixed line, the verdict, or with no text a
  // line end alone.
  [[nodiscard]] bool line(std::string_view text, StatementPlace place);
  // A listed code in decimal and its space.
  [[nodiscard]] bool listedCode(std::int16_t code);
  // A row symbol and its space.
  [[nodiscard]] bool rowSymbol(char symbol);

  // Flushes what the console still buffers and closes the output, or ends
  // the run on a break: how the output ended.
  OutputEnd finish();
  // After a failed end: the first statement not written whole, wherever the
  // console found out.
  OutputFault fault() const;

  // Writes the failure report line, after a failed end.
  void report(std::string_view line);

 private:
  [[nodiscard]] bool check(StatementPlace place);

  Console& console_;
};

}  // namespace symbols
