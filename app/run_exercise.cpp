#include "app/run_exercise.h"

#include <algorithm>
#include <cassert>
#include <span>

#include "app/failure_report.h"
#include "console/break/break_rules.h"
#include "exercise/group_generator.h"
#include "exercise/run_state.h"
#include "exercise/symbol_row.h"
#include "exercise/word_search.h"

namespace symbols {

namespace {

constexpr int kCompleteRunStatus = 0;

// Stops at the first line the output refuses.
bool writeLines(std::span<const FixedLine> lines, RunOutput& output) {
  return std::all_of(lines.begin(), lines.end(), [&output](const FixedLine& line) {
    return output.line(line.text, line.place);
  });
}

// Every step after the first failed output check is skipped.
bool writeScreen(RunState& state, RandomSource& random, RunOutput& output) {
  if (!writeLines(kOpeningLines, output) || !generateGroups(state, random, output) ||
      !writeLines(kLinesAfterListing, output)) {
    return false;
  }
  buildSymbolRow(state);
  return printSymbolRow(state, output) && writeLines(kLinesAfterRow, output) &&
         searchTargetWord(state, output);
}

}  // namespace

int runExercise(RunOutput& output, RandomSource& random) {
  RunState state;
  output.beginScreen();
  random.seedFromClock();
  state.nextPosition = 1;
  // Whether the run ended early or not, what the console still buffers is
  // flushed before any report, so the report follows straight on what the
  // system took.
  [[maybe_unused]] const bool everyCheckPassed = writeScreen(state, random, output);
  const OutputEnd end = output.finish();
  // A failed check leaves its fault or break pending; after every check has
  // passed, only the flush at the end, a break during it, or the close can
  // find one.
  assert(everyCheckPassed || end != OutputEnd::Complete);
  switch (end) {
    case OutputEnd::Complete:
      return kCompleteRunStatus;
    case OutputEnd::Interrupted:
      return kBreakExitStatus;
    case OutputEnd::Failed:
      break;
  }
  const OutputFault fault = output.fault();
  output.report(FailureReport(fault).text());
  return failureExitStatus(fault);
}

}  // namespace symbols
