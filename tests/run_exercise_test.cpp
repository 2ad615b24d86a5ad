/*
 * Runs the whole exercise in-process against a capturing console and a scripted random source,
 * then compares what was written with a text built independently from the same groups. Groups of
 * symbols are turned into the draws that produce them, the run consumes those draws, and the
 * console records each statement, report, clear and finish. Where order matters, an event log is
 * shared so that steps can be checked against one another. The tests cover complete runs with
 * either verdict, the picture on an 80-column screen, and runs cut short by a failed statement or
 * a break.
 */
#include "app/run_exercise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/break/break_rules.h"
#include "tests/support/capturing_console.h"
#include "tests/support/program_console.h"
#include "tests/support/run_script.h"
#include "tests/support/run_text.h"
#include "tests/support/screen_model.h"
#include "tests/support/scripted_random.h"

namespace symbols {
namespace {

using support::CapturingConsole;
using support::ScriptedRandom;

// Ten rounds, 41 positions; the fourth group holds ONE, or the word reversed.
const std::vector<std::string> kRunWithOne = {"BQJW", "+**",   "70281", "XONE", "401",
                                              "*+*",  "ABCDE", "123",   "+++",  "YYY"};
// Differs from the run above only in the fourth group, which has the same length, so both runs
// have the same number of draws and statements and the verdict turns on letter order alone: XENO
// holds the three letters of ONE, but not in that order.
const std::vector<std::string> kRunWithoutOne = {"BQJW", "+**",   "70281", "XENO", "401",
                                                 "*+*",  "ABCDE", "123",   "+++",  "YYY"};

struct RunCase {
  // Also used as the suffix of the test's name, so it must be unique within the suite and made of
  // letters and digits.
  const char* name;
  std::vector<std::string> groups;
  bool found;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RunCase. Without it, a failure message would show the raw bytes of the parameter.
void PrintTo(const RunCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class WholeRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(WholeRunTest, WritesTheWholeScreenByteForByteAndExitsZero) {
  const RunCase& runCase = GetParam();
  // One log for console and random source, so that draws and statements fall into a single
  // sequence. It is declared before both, because they are given its address and must be destroyed
  // first.
  support::EventLog events;
  CapturingConsole console(&events);
  ScriptedRandom random(support::drawsForGroups(runCase.groups), &events);

  EXPECT_EQ(support::runExerciseOn(console, random), 0);

  const std::string row = support::rowOf(runCase.groups);
  EXPECT_EQ(console.text(), support::expectedRunText(row));
  EXPECT_TRUE(
      console.text().ends_with(runCase.found ? support::kFoundLine : support::kNotFoundLine));
  EXPECT_EQ(console.statements().size(), support::runStatements(row).size());
  // The empty lines are statements of their own: one at the top, two after the listing and two
  // after the row. With 30 positions they would be statements 1, 33, 34, 66 and 67. Line ends that
  // close a rule or the heading belong to that statement and are not counted here.
  EXPECT_EQ(std::count(console.statements().begin(), console.statements().end(), "\r\n"), 5);
  EXPECT_EQ(console.unfinished(), "") << "all text belongs to a checked statement";
  EXPECT_TRUE(console.reports().empty());
  // No scripted draw is left over, so the run drew as often as its groups need and did not stop
  // early.
  EXPECT_EQ(random.remaining(), 0U);
  EXPECT_EQ(random.seedCount(), 1);
  EXPECT_EQ(console.clearCount(), 1);
  // Cleared, seeded, the empty line and the star rule, and only then the first draw.
  ASSERT_GE(events.size(), 5U);
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 5),
            (std::vector<std::string>{"clear", "seed", "statement", "statement", "draw"}));
  // The verdict, then the last flush and the close, once, and no report.
  EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
            (std::vector<std::string>{"statement", "finish"}));
  EXPECT_EQ(console.finishRunCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Verdicts, WholeRunTest,
                         ::testing::Values(RunCase{"Found", kRunWithOne, true},
                                           RunCase{"NotFound", kRunWithoutOne, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenLayoutTest, TheFixedLinesAreTheDesignedEightyCharacters) {
  CapturingConsole console;
  ScriptedRandom random(support::drawsForGroups(kRunWithOne));
  ASSERT_EQ(support::runExerciseOn(console, random), 0);

  const std::vector<std::string>& statements = console.statements();
  const std::string starLine = std::string(80, '*') + "\r\n";
  EXPECT_EQ(statements[0], "\r\n");
  EXPECT_EQ(statements[1], starLine);
  // The opening and the closing rule. The heading is also framed with stars, but its words keep it
  // from matching.
  EXPECT_EQ(std::count(statements.begin(), statements.end(), starLine), 2);
  EXPECT_NE(std::find(statements.begin(), statements.end(),
                      "******************************* Riadok simvoliv "
                      "********************************\r\n"),
            statements.end());
}

// The picture on the designed 80-column console, whose cursor moves to the
// next row as soon as the last column is written.
support::Screen screenOf(const std::vector<std::string>& groups) {
  CapturingConsole console;
  ScriptedRandom random(support::drawsForGroups(groups));
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
  // function that returns a Screen.
  EXPECT_EQ(support::runExerciseOn(console, random), 0);
  return support::renderScreen(console.text(), 80, 40, support::WrapMode::Immediate);
}

// Ten groups of three make 30 positions, so the listing takes 30 * 3 = 90 characters: 80 on the
// fourth row and 10 on the fifth. A star rule fills its row exactly, which already moves the
// cursor down, so its own line end leaves an empty row behind. The row of symbols takes only 60
// characters and does not wrap.
TEST(ScreenLayoutTest, ShortestRunFillsThirteenRowsAndLeavesTheCursorOnRowFourteen) {
  const support::Screen screen = screenOf(support::alternatingGroups(10, 3));
  // 26 codes and the digits of a 27th, whose space opens the next row.
  const std::string listingRow =
      "65 65 65 48 48 48 65 65 65 48 48 48 65 65 65 48 48 48 65 65 65 "
      "48 48 48 65 65 65";
  const std::vector<std::string> expected = {
      "",
      support::kStarRule,
      "",
      listingRow,
      " 48 48 48",
      "",
      support::kRowHeading,
      "",
      "A A A 0 0 0 A A A 0 0 0 A A A 0 0 0 A A A 0 0 0 A A A 0 0 0",
      "",
      support::kStarRule,
      "",
      std::string(support::kNotFoundLine, 0, 58),
      ""};
  EXPECT_EQ(std::vector<std::string>(screen.rows.begin(), screen.rows.begin() + 14), expected);
  EXPECT_EQ(screen.cursorRow + 1, 14);
  EXPECT_EQ(screen.cursorColumn, 0);
}

// Rows of the screen that a block of text fills, trailing blanks trimmed.
std::vector<std::string> rowsOf(const std::string& block) {
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < block.size(); start += 80) {
    std::string row = block.substr(start, 80);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased and an empty string remains.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

TEST(ScreenLayoutTest, BlocksEndingInTheLastColumnAreFollowedByTwoEmptyRows) {
  // 80 positions: a listing of 240 characters and a row of 160, exactly three
  // and two screen rows.
  const support::Screen screen = screenOf(support::alternatingGroups(16, 5));
  std::string listing;
  std::string row;
  // Eight pairs of five A and five 0 give the 80 positions: 8 * 30 = 240 characters of listing and
  // 8 * 20 = 160 of symbols.
  for (int pair = 0; pair < 8; ++pair) {
    listing += "65 65 65 65 65 48 48 48 48 48 ";
    row += "A A A A A 0 0 0 0 0 ";
  }
  std::vector<std::string> expected = {"", support::kStarRule, ""};
  for (const std::string& listingRow : rowsOf(listing)) {
    expected.push_back(listingRow);
  }
  // The full last row has already moved the cursor down, so both line ends that follow leave an
  // empty row. In the shortest run the first of them only ends a partly filled row, and one empty
  // row remains.
  expected.insert(expected.end(), {"", "", support::kRowHeading, ""});
  for (const std::string& symbolRow : rowsOf(row)) {
    expected.push_back(symbolRow);
  }
  expected.insert(expected.end(), {"", "", support::kStarRule, ""});
  expected.push_back(std::string(support::kNotFoundLine, 0, 58));

  EXPECT_EQ(std::vector<std::string>(screen.rows.begin(), screen.rows.begin() + 17), expected);
  EXPECT_EQ(screen.cursorRow + 1, 18);
}

struct StopCase {
  const char* name;
  // Counted from 1 over the whole run, not within a block.
  int failingStatement;
  int errorCode;
  const char* report;
  // Kept apart from errorCode because the two differ once the code exceeds 255.
  int exitStatus;
};

void PrintTo(const StopCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class StopTest : public ::testing::TestWithParam<StopCase> {};

// 30 positions: statements 1 and 2 are the header, 3 to 32 the listing, 33 to
// 35 the lines before the row, 36 to 65 the row, 66 to 68 the closing lines
// and 69 the verdict.
TEST_P(StopTest, AFailedStatementEndsTheRunThereWithOneReport) {
  const StopCase& stopCase = GetParam();
  const std::vector<std::string> groups = support::alternatingGroups(10, 3);
  support::EventLog events;
  CapturingConsole console(&events);
  ScriptedRandom random(support::drawsForGroups(groups));
  console.failAtStatement(stopCase.failingStatement, stopCase.errorCode);

  EXPECT_EQ(support::runExerciseOn(console, random), stopCase.exitStatus);

  const std::string whole = support::expectedRunText(support::rowOf(groups));
  // The failed statement is itself recorded, so the count equals its number. Stopping at statement
  // 17, for example, leaves 17 entries, not 16.
  ASSERT_EQ(console.statements().size(), static_cast<std::size_t>(stopCase.failingStatement));
  // Comparing with a prefix of the same length accepts whatever part of the failed statement was
  // captured, as long as nothing differs from the full run.
  EXPECT_EQ(console.text(), whole.substr(0, console.text().size()))
      << "what was written is the start of the whole run";
  EXPECT_FALSE(console.wroteAfterFailure());
  EXPECT_EQ(console.reports(), std::vector<std::string>{stopCase.report});
  // No statement after the failed one; then what is buffered goes out, once, and
  // only then comes the report.
  ASSERT_GE(events.size(), 3U);
  EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
            (std::vector<std::string>{"statement", "finish", "report"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "statement"), stopCase.failingStatement);
  EXPECT_EQ(console.finishRunCount(), 1);
}

// In the report, the code is padded to three decimal digits, and the two numbers after it are
// hexadecimal: the block, counted from 1 to 000B, and the failing statement. MidRow fails at
// statement 45, which is 002D, in block 7, the row. In the last case 0x169 is 361, and its low
// eight bits, 0x69, give 105 both in the report and as the exit status.
INSTANTIATE_TEST_SUITE_P(
    Blocks, StopTest,
    ::testing::Values(
        StopCase{"OpeningLineEnd", 1, 105, "Runtime error 105 at 0001:0001.\r\n", 105},
        StopCase{"OpeningRule", 2, 110, "Runtime error 110 at 0002:0002.\r\n", 110},
        StopCase{"FirstCode", 3, 113, "Runtime error 113 at 0003:0003.\r\n", 113},
        StopCase{"MidListing", 17, 111, "Runtime error 111 at 0003:0011.\r\n", 111},
        StopCase{"LineEndAfterListing", 33, 112, "Runtime error 112 at 0004:0021.\r\n", 112},
        StopCase{"SecondLineEndAfterListing", 34, 112, "Runtime error 112 at 0005:0022.\r\n", 112},
        StopCase{"RowHeading", 35, 2, "Runtime error 002 at 0006:0023.\r\n", 2},
        StopCase{"MidRow", 45, 119, "Runtime error 119 at 0007:002D.\r\n", 119},
        StopCase{"LineEndAfterRow", 66, 105, "Runtime error 105 at 0008:0042.\r\n", 105},
        StopCase{"SecondLineEndAfterRow", 67, 105, "Runtime error 105 at 0009:0043.\r\n", 105},
        StopCase{"ClosingRule", 68, 105, "Runtime error 105 at 000A:0044.\r\n", 105},
        StopCase{"Verdict", 69, 110, "Runtime error 110 at 000B:0045.\r\n", 110},
        StopCase{"CodeAbove255ShowsItsLowBits", 3, 0x169, "Runtime error 105 at 0003:0003.\r\n",
                 105}),
    [](const auto& info) { return std::string(info.param.name); });

// A break at any statement ends the run there: nothing after it, no report,
// the console's end once, and the break's status.
TEST(BreakStopTest, ABreakEndsTheRunAtItsStatementWithoutAReport) {
  const std::vector<std::string> groups = support::alternatingGroups(10, 3);
  // The first statement, one inside the listing, one inside the row and the verdict. Each gets a
  // fresh log, console and random source, so that counts do not carry over.
  for (const int statement : {1, 17, 45, 69}) {
    SCOPED_TRACE(statement);
    support::EventLog events;
    CapturingConsole console(&events);
    ScriptedRandom random(support::drawsForGroups(groups));
    console.breakAtStatement(statement);

    EXPECT_EQ(support::runExerciseOn(console, random), kBreakExitStatus);

    EXPECT_EQ(console.statements().size(), static_cast<std::size_t>(statement));
    EXPECT_FALSE(console.wroteAfterFailure());
    EXPECT_TRUE(console.reports().empty());
    ASSERT_FALSE(events.empty());
    // With finish as the last event, neither a statement nor a report can have followed the end of
    // the run.
    EXPECT_EQ(events.back(), "finish");
    EXPECT_EQ(console.finishRunCount(), 1);
  }
}

}  // namespace
}  // namespace symbols
