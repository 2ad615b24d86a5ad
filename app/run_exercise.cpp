#include "app/run_exercise.h"

#include <optional>
#include <string_view>

#include "app/failure_report.h"
#include "exercise/group_generator.h"
#include "exercise/run_output.h"
#include "exercise/run_state.h"
#include "exercise/symbol_row.h"
#include "exercise/word_search.h"

namespace symbols {

namespace {

static_assert(StarRule.size() == 80 && RowHeading.size() == 80);
static_assert(kLongestRunBytes == 1541 && kMostRunStatements == 499);

constexpr int kCompleteRunStatus = 0;

bool lineEnd(RunOutput& output, StatementPlace place) {
  output.console().endLine();
  return output.check(place);
}

bool line(RunOutput& output, std::string_view text, StatementPlace place) {
  output.console().writeText(text);
  output.console().endLine();
  return output.check(place);
}

// Every step after the first failed output check is skipped.
bool writeScreen(RunState& state, RandomSource& random, RunOutput& output) {
  using Place = StatementPlace;
  if (!lineEnd(output, Place::OpeningLineEnd) || !line(output, StarRule, Place::OpeningStarRule) ||
      !generateGroups(state, random, output) || !lineEnd(output, Place::FirstLineEndAfterListing) ||
      !lineEnd(output, Place::SecondLineEndAfterListing) ||
      !line(output, RowHeading, Place::RowHeading)) {
    return false;
  }
  buildSymbolRow(state);
  return printSymbolRow(state, output) && lineEnd(output, Place::FirstLineEndAfterRow) &&
         lineEnd(output, Place::SecondLineEndAfterRow) &&
         line(output, StarRule, Place::ClosingStarRule) && searchTargetWord(state, output);
}

}  // namespace

int runExercise(Console& console, RandomSource& random) {
  RunState state;
  RunOutput output(console);
  console.clearScreen();
  random.seedFromClock();
  state.nextPosition = 1;
  // A failed check has ended the run early; either way, what the console still
  // holds goes to the system before any report, so the report follows straight
  // on what the system accepted.
  (void)writeScreen(state, random, output);
  const std::optional<OutputFault> fault = output.finish();
  if (!fault) {
    return kCompleteRunStatus;
  }
  console.reportFailure(FailureReport(*fault).text());
  return failureExitStatus(*fault);
}

}  // namespace symbols
