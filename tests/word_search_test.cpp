/*
 * Checks a word search at three levels: the bare substring search, the 255-character text it is
 * given, and the verdict line printed for a whole row. The first and last are table-driven, with
 * each case's name used as the test's suffix. The tests of the text and of the verdict share one
 * helper, which loads symbols into a run state and builds the row from them; the verdict is then
 * read back from a capturing console.
 */
#include "exercise/word_search.h"

#include <gtest/gtest.h>

#include <string>

#include "exercise/symbol_row.h"
#include "tests/support/capturing_console.h"
#include "tests/support/run_text.h"

namespace symbols {
namespace {

using namespace std::string_literals;

struct FindCase {
  const char* name;
  std::string word;
  std::string text;
  std::int16_t position;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FindCase. A failure then shows the case name instead of raw bytes.
void PrintTo(const FindCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class FindFirstTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindFirstTest, GivesTheFirstStartCountedFromOneOrZero) {
  const FindCase& findCase = GetParam();
  EXPECT_EQ(findFirst(findCase.word, findCase.text), findCase.position);
}

// 252 + 3 = 255 characters, so ONE starts at position 253 and ends on the last one.
const std::string kLongText = std::string(252, 'A') + "ONE";

// In AAAB the try at position 1 fails on its third letter, yet AAB starts at 2: a search that
// skips past the letters already matched would miss it. Literals holding \0 need the s suffix,
// since conversion from a plain literal stops at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindFirstTest,
    ::testing::Values(
        FindCase{"AtTheStart", "ONE", "ONE407", 1},
        FindCase{"InsideAFailedPartialMatch", "ONE", "OONE", 2},
        FindCase{"InsideALongerFailedPartialMatch", "AAB", "AAAB", 2},
        FindCase{"TheFirstOfTwo", "ONE", "XONEONE", 2}, FindCase{"AtTheVeryEnd", "ONE", "XYONE", 3},
        FindCase{"AtTheEndOf255", "ONE", kLongText, 253},
        FindCase{"WordIsTheWhole255", kLongText, kLongText, 1},
        FindCase{"Reversed", "ONE", "ENO", 0}, FindCase{"LetterBetween", "ONE", "ONAE", 0},
        FindCase{"NoCaseFolding", "ONE", "one", 0}, FindCase{"EmptyWord", "", "ONE", 0},
        FindCase{"EmptyWordAndText", "", "", 0}, FindCase{"WordLongerThanText", "ONE", "ON", 0},
        FindCase{"AfterCodeZero", "ONE", "AB\0ONE"s, 4},
        FindCase{"CodeZeroMatchesCodeZero", "\0\0"s, "AB\0\0"s, 3},
        FindCase{"CodeZeroIsNoWildcard", "O\0E"s, "ONE"s, 0}),
    [](const auto& info) { return std::string(info.param.name); });

RunState stateWithRow(std::string_view symbols) {
  RunState state;
  for (const char symbol : symbols) {
    // The increment comes first, so the slot at the initial lastPosition stays unwritten and
    // lastPosition ends on the last symbol.
    state.codeTable[++state.lastPosition] = static_cast<std::int16_t>(symbol);
  }
  buildSymbolRow(state);
  return state;
}

TEST(SearchTextTest, HoldsAll255PositionsWithCodeZeroAboveTheRow) {
  const std::string row = "ONE40+*" + std::string(23, 'B');  // 30 positions
  const SearchText text = makeSearchText(stateWithRow(row).symbolRow);

  ASSERT_EQ(text.size(), 255U);
  EXPECT_EQ(std::string(text.begin(), text.begin() + 30), row);
  for (std::size_t index = 30; index < text.size(); ++index) {
    ASSERT_EQ(text[index], '\0') << "position " << index + 1;
  }
}

// Positions count from 1 and the text from 0: row[1] must land in front() and row[255] in back().
TEST(SearchTextTest, TakesTheRowUpToItsLastPosition) {
  SymbolRow row;
  row[1] = 'O';
  row[255] = 'E';
  const SearchText text = makeSearchText(row);
  EXPECT_EQ(text.front(), 'O');
  EXPECT_EQ(text.back(), 'E');
}

struct VerdictCase {
  const char* name;
  std::string row;
  bool found;
};

void PrintTo(const VerdictCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class VerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTest, WritesOneVerdictLineAsOneStatement) {
  const VerdictCase& verdictCase = GetParam();
  const RunState state = stateWithRow(verdictCase.row);
  support::CapturingConsole console;
  RunOutput output(console);

  ASSERT_TRUE(searchTargetWord(state, output));
  // Counted separately because the joined text alone can't show how many statements wrote it.
  ASSERT_EQ(console.statements().size(), 1U);
  EXPECT_EQ(console.text(), verdictCase.found ? support::kFoundLine : support::kNotFoundLine);
}

// XON40EAB holds O, N and E in order, but 40 parts them, so it counts as not found.
INSTANTIATE_TEST_SUITE_P(
    Rows, VerdictTest,
    ::testing::Values(VerdictCase{"FirstGroupBeginsWithIt", "ONEAB407+*", true},
                      VerdictCase{"LastThreeLettersOfTheRow", "407ABONE", true},
                      VerdictCase{"InTwoGroups", "ONE40XONE", true},
                      VerdictCase{"OONE", "40OONE+*", true},
                      VerdictCase{"NeverAcrossGroups", "XON40EAB", false},
                      VerdictCase{"Reversed", "ENO40+*", false},
                      VerdictCase{"LetterBetween", "ONAE40+*", false},
                      VerdictCase{"NoLetters", "407+*+", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
