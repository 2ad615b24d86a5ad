#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace symbols::support {

extern const std::string kStarRule;
extern const std::string kRowHeading;
extern const std::string kFoundLine;     // the found verdict with its line end
extern const std::string kNotFoundLine;  // the not-found verdict with its line end

// What a terminal's screen is cleared with, before the run's text.
inline constexpr std::string_view kScreenClearing = "\x1b[H\x1b[2J";

// The bytes a program wrote to a terminal, as read from its other side: the
// terminal's output processing turned each line feed into CR LF.
std::string withoutAddedReturns(std::string bytes);

// One output statement of a run: the place a report names it by, and its bytes.
struct RunStatement {
  int place = 0;
  std::string text;
};

// The statements of a complete run for the row `symbols`, in order.
std::vector<RunStatement> runStatements(std::string_view symbols);

// Every byte a complete run writes for the row `symbols`, screen clearing aside.
std::string expectedRunText(std::string_view symbols);

struct RunTextCheck {
  std::string problem;  // empty when the text is sound
  bool complete = false;
  bool listingComplete = false;
  // The text stops right after a listed code where the listing may have ended
  // as well as gone on: what follows is a code or the line end after it.
  bool listingMayHaveEnded = false;
  std::string symbols;  // the symbols listed, as far as the listing goes
};

// Checks that `bytes` is the start of a run that keeps every rule of the
// listing (codes, groups, rounds) and whose later blocks follow from it
// exactly; `complete` tells whether it is the whole run.
RunTextCheck checkRunText(std::string_view bytes);

}  // namespace symbols::support
