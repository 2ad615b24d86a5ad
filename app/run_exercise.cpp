#include "app/run_exercise.h"

#include <cassert>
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

// Every step after the first failed output check is skipped.
bool writeScreen(RunState& state, RandomSource& random, RunOutput& output) {
  using Place = StatementPlace;
  if (!output.lineEnd(Place::OpeningLineEnd) || !output.line(StarRule, Place::OpeningStarRule) ||
      !generateGroups(state, random, output) || !output.lineEnd(Place::FirstLineEndAfterListing) ||
      !output.lineEnd(Place::SecondLineEndAfterListing) ||
      !output.line(RowHeading, Place::RowHeading)) {
    return false;
  }
  buildSymbolRow(state);
  return printSymbolRow(state, output) && output.lineEnd(Place::FirstLineEndAfterRow) &&
         output.lineEnd(Place::SecondLineEndAfterRow) &&
         output.line(StarRule, Place::ClosingStarRule) && searchTargetWord(state, output);
}

}  // namespace

int runExercise(Console& console, RandomSource& random) {
  RunState state;
  RunOutput output(console);
  output.beginScreen();
  random.seedFromClock();
  state.nextPosition = 1;
  // Whether the run ended early or not, what the console still holds goes to
  // the system before any report, so the report follows straight on what the
  // system accepted.
  [[maybe_unused]] const bool everyCheckPassed = writeScreen(state, random, output);
  const std::optional<OutputFault> fault = output.finish();
  // A failed check leaves its fault pending; only the hand-over and the close
  // at the end can find one after every check has passed.
  assert(everyCheckPassed || fault);
  if (!fault) {
    return kCompleteRunStatus;
  }
  output.report(FailureReport(*fault).text());
  return failureExitStatus(*fault);
}

}  // namespace symbols
