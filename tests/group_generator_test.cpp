/*
 * Feeds the group generator scripted draws and checks both what it lists and the state it leaves.
 * Tests call chooseKind and fillGroup directly, or generateGroups for the whole loop. A script is
 * used up in call order, so its numbers must follow the generator: the round count when the loop
 * runs, then kind, extent and codes for each round, redraws included. A script with draws left
 * over shows that the generator took too few.
 */
#include "exercise/group_generator.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capturing_console.h"
#include "tests/support/run_script.h"
#include "tests/support/scripted_random.h"

namespace symbols {
namespace {

using support::CapturingConsole;
using support::ScriptedRandom;

class GeneratorTest : public ::testing::Test {
 protected:
  // Codes are stored from index 1, so a run has to start with the next position there.
  GeneratorTest() { state.nextPosition = 1; }

  std::vector<std::int16_t> storedCodes() const {
    std::vector<std::int16_t> codes;
    for (std::int16_t position = 1; position <= state.lastPosition; ++position) {
      codes.push_back(state.codeTable[position]);
    }
    return codes;
  }

  RunState state;
  CapturingConsole console;
  RunOutput output{console};
};

TEST_F(GeneratorTest, WorkedExampleOfThreeRounds) {
  // The extent is its draw plus 2, and a group holds one code more than its extent: draw 1 gives
  // extent 3 and four letters. A code is its draw plus 65 for letters, 48 for digits or 42 for
  // signs, so letter draw 16 gives 81, while sign draw 2 gives 44, the comma that is drawn again.
  ScriptedRandom random({0, 1, 1, 16, 9, 22,       // Letter, extent 3: B Q J W
                         0, 2, 0, 1,  2, 0,  0,    // Letter again, so Sign; extent 2: + (,) * *
                         1, 2, 7, 0,  2, 8,  1});  // Digit, extent 4: 7 0 2 8 1
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(fillGroup(state, chooseKind(state, random), random, output));
  }

  EXPECT_EQ(console.text(), "66 81 74 87 43 42 42 55 48 50 56 49 ");
  EXPECT_EQ(console.statements().size(), 12U) << "one output statement per code";
  EXPECT_EQ(console.statements().front(), "66 ");
  EXPECT_EQ(storedCodes(),
            (std::vector<std::int16_t>{66, 81, 74, 87, 43, 42, 42, 55, 48, 50, 56, 49}));
  EXPECT_EQ(state.codeTable[13], 0);
  EXPECT_EQ(state.nextPosition, 13);
  EXPECT_EQ(state.lastPosition, 12);
  EXPECT_EQ(state.previousKind, SymbolKind::Sign);
  EXPECT_EQ(state.currentKind, SymbolKind::Digit);
  // Ordered by kind, as Letter, Digit, Sign, and not by round.
  EXPECT_EQ(state.groupExtents, (std::array<std::int16_t, 3>{3, 4, 2}));
  EXPECT_EQ(random.ranges(), (std::vector<std::int16_t>{3, 3, 25, 25, 25, 25,     //
                                                        3, 3, 3,  3,  3,  3,  3,  //
                                                        3, 3, 9,  9,  9,  9,  9}));
  EXPECT_EQ(random.remaining(), 0U);
}

TEST_F(GeneratorTest, WorkedExampleThroughTheRoundLoopWithItsKindAndCommaRedraws) {
  // Ten rounds: the worked example's three, then seven alternating groups.
  std::vector<std::int16_t> draws = {0,                       // roundCount 10
                                     0, 1, 1, 16, 9, 22,      // B Q J W
                                     0, 2, 0, 1,  2, 0,  0,   // a kind redraw, a comma redraw
                                     1, 2, 7, 0,  2, 8,  1};  // 7 0 2 8 1
  // Round 3 ended on a Digit, so round 4 has to open with a Letter to avoid a redraw. Extent draw
  // 0 gives three codes, and code draw 3 gives 68 or 51.
  for (int round = 4; round <= 10; ++round) {
    const std::int16_t kind = round % 2 == 0 ? 0 : 1;  // Letter, then Digit, taking turns
    draws.insert(draws.end(), {kind, 0, 3, 3, 3});
  }
  ScriptedRandom random(draws);
  ASSERT_TRUE(generateGroups(state, random, output));

  const std::string listing = console.text();
  EXPECT_TRUE(listing.starts_with("66 81 74 87 43 42 42 55 48 50 56 49 68 68 68 51 51 51 "))
      << listing;
  // Twelve codes plus seven groups of three make 33, each listed as two digits and a space.
  EXPECT_EQ(listing.size(), 3U * 33);
  EXPECT_EQ(state.lastPosition, 33);
  EXPECT_EQ(state.nextPosition, 34);
  EXPECT_EQ(state.roundNumber, 10);
  EXPECT_EQ(random.remaining(), 0U);
}

TEST(ScriptedRandomTest, RunningOutOfScriptFailsTheTestOnceAndTheRunStillEnds) {
  // Draws of 0 for ever would keep the second round's kind a Letter: the
  // generator would never finish.
  RunState state;
  state.nextPosition = 1;
  CapturingConsole console;
  RunOutput output(console);
  // The first 0 sets ten rounds and the other five draws fill round 1, so draw 7 is round 2's
  // kind. The macro below accepts exactly one failure, so a report for each later draw would fail
  // this test.
  ScriptedRandom random({0, 0, 0, 1, 2, 3});
  EXPECT_NONFATAL_FAILURE((void)generateGroups(state, random, output),
                          "draw 7 asked for, but the script holds 6");
  EXPECT_EQ(state.roundNumber, 10);
}

struct KindCase {
  const char* name;
  SymbolKind previous;
  std::vector<std::int16_t> draws;
  SymbolKind chosen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in KindCase's namespace to
// have failures show the case's name.
void PrintTo(const KindCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class KindRuleTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindRuleTest, DrawsUntilTheKindDiffersFromThePreviousRound) {
  const KindCase& kindCase = GetParam();
  RunState state;
  // The earlier kind goes into currentKind, because chooseKind itself passes it on to
  // previousKind.
  state.currentKind = kindCase.previous;
  ScriptedRandom random(kindCase.draws);

  EXPECT_EQ(chooseKind(state, random), kindCase.chosen);
  EXPECT_EQ(state.currentKind, kindCase.chosen);
  EXPECT_EQ(state.previousKind, kindCase.previous);
  EXPECT_EQ(random.remaining(), 0U) << "every scripted draw is taken, and no more";
}

// None equals no drawn kind, so a first round accepts its first draw. After Digit, draws 1, 1, 1
// are refused and 2 gives Sign. The names become part of the test names, so they must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Rounds, KindRuleTest,
    ::testing::Values(
        KindCase{"FirstRoundTakesOneLetterDraw", SymbolKind::None, {0}, SymbolKind::Letter},
        KindCase{"FirstRoundTakesOneSignDraw", SymbolKind::None, {2}, SymbolKind::Sign},
        KindCase{"RepeatsAreDrawnAgain", SymbolKind::Digit, {1, 1, 1, 2}, SymbolKind::Sign},
        KindCase{"AKindComesBackAfterAnother", SymbolKind::Digit, {0}, SymbolKind::Letter}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneratorTest, DrawnCommasAreDrawnAgainAndNeverStoredOrListed) {
  // Extent 2 gives three positions; position 1 takes three commas, position 3 two.
  ScriptedRandom random({0, 2, 2, 2, 0, 1, 2, 2, 0});
  // The kind is passed in, so the script opens with the extent draw; eight code draws then yield
  // three codes.
  ASSERT_TRUE(fillGroup(state, SymbolKind::Sign, random, output));

  EXPECT_EQ(console.text(), "42 43 42 ");
  EXPECT_EQ(console.statements().size(), 3U);
  EXPECT_EQ(storedCodes(), (std::vector<std::int16_t>{42, 43, 42}));
  EXPECT_EQ(state.nextPosition, 4);
  EXPECT_EQ(random.remaining(), 0U);
}

TEST_F(GeneratorTest, FewestPositionsAreTenRoundsOfThree) {
  ScriptedRandom random(support::drawsForGroups(support::alternatingGroups(10, 3)));
  ASSERT_TRUE(generateGroups(state, random, output));

  EXPECT_EQ(state.lastPosition, 30);
  EXPECT_EQ(state.nextPosition, 31);
  EXPECT_EQ(state.roundNumber, 10);
  EXPECT_EQ(console.text().size(), 90U);
  EXPECT_EQ(random.ranges().front(), 40) << "the round count is the first draw";
  EXPECT_EQ(random.remaining(), 0U);
}

TEST_F(GeneratorTest, MostPositionsAreFortyNineRoundsOfFiveWithTheHighestCodes) {
  std::vector<std::string> groups;
  for (int round = 0; round < 49; ++round) {
    // Letters come from 25 values and digits from 9, so Z and 9 are never drawn.
    groups.push_back(round % 2 == 0 ? "YYYYY" : "88888");  // the last letter and digit drawn
  }
  ScriptedRandom random(support::drawsForGroups(groups));
  ASSERT_TRUE(generateGroups(state, random, output));

  EXPECT_EQ(state.lastPosition, 245);
  EXPECT_EQ(state.nextPosition, 246);
  EXPECT_EQ(state.roundNumber, 49);
  EXPECT_EQ(state.codeTable[1], 89);
  EXPECT_EQ(state.codeTable[6], 56);
  for (std::int16_t position = 246; position <= 255; ++position) {
    EXPECT_EQ(state.codeTable[position], 0) << "position " << position;
  }
  const std::string listing = console.text();
  EXPECT_EQ(listing.size(), 3U * 245);
  EXPECT_EQ(listing.back(), ' ');
  EXPECT_EQ(listing.find('\r'), std::string::npos);
  EXPECT_EQ(listing.find('\n'), std::string::npos);
}

TEST_F(GeneratorTest, AFailedCheckStopsAtThatCodeWithNoFurtherDraw) {
  ScriptedRandom random(support::drawsForGroups(support::alternatingGroups(10, 3)));
  console.failAtStatement(5, 110);  // the second code of the second group

  EXPECT_FALSE(generateGroups(state, random, output));
  // The failing statement's own text is captured too, so the fifth code appears here and counts in
  // lastPosition.
  EXPECT_EQ(console.text(), "65 65 65 48 48 ");
  EXPECT_FALSE(console.wroteAfterFailure());
  EXPECT_EQ(state.lastPosition, 5);
  EXPECT_EQ(random.used(), 1U + 5U + 4U) << "round count, round 1, round 2 up to its 2nd code";
  ASSERT_EQ(output.finish(), OutputEnd::Failed);
  const OutputFault fault = output.fault();
  EXPECT_EQ(fault.place, static_cast<std::uint16_t>(StatementPlace::ListedCode));
  EXPECT_EQ(fault.statementNumber, 5);
  EXPECT_EQ(fault.errorCode, 110);
}

}  // namespace
}  // namespace symbols
