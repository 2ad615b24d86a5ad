/*
 * Checks how a run's codes become a row of characters and how that row is printed. Each test fills
 * a RunState through stateWithCodes and calls buildSymbolRow, which must come before
 * printSymbolRow.
 */
#include "exercise/symbol_row.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/capturing_console.h"

namespace symbols {
namespace {

RunState stateWithCodes(const std::vector<std::int16_t>& codes) {
  RunState state;
  for (const std::int16_t code : codes) {
    // The increment comes first, so lastPosition ends on the last code stored, not one past it.
    state.codeTable[++state.lastPosition] = code;
  }
  state.nextPosition = static_cast<std::int16_t>(state.lastPosition + 1);
  return state;
}

TEST(SymbolRowTest, EachCodeBecomesItsCharacterAndTheRestStayCodeZero) {
  RunState state = stateWithCodes({79, 78, 69, 52, 48, 55, 43, 42});
  buildSymbolRow(state);

  const std::string expected = "ONE407+*";
  for (std::int16_t position = 1; position <= 8; ++position) {
    // Positions count from 1 and the string from 0: position 4 is compared with expected[3], '4'.
    EXPECT_EQ(state.symbolRow[position], expected[static_cast<std::size_t>(position - 1)]);
  }
  for (std::int16_t position = 9; position <= 255; ++position) {
    ASSERT_EQ(state.symbolRow[position], '\0') << "position " << position;
  }
}

TEST(SymbolRowTest, TheCharacterTakesTheLowEightBitsOfTheCode) {
  // 0x141 is 0x100 + 0x41, so dropping the high bits leaves 'A'; 0x1C1 leaves 0xC1.
  RunState state = stateWithCodes({0x141, 0x2A, 0x1C1});
  buildSymbolRow(state);
  EXPECT_EQ(state.symbolRow[1], 'A');
  EXPECT_EQ(state.symbolRow[2], '*');
  EXPECT_EQ(state.symbolRow[3], '\xC1') << "all eight bits, the highest too";
}

TEST(SymbolRowTest, PrintsOneStatementPerSymbolEachFollowedByASpace) {
  RunState state = stateWithCodes({79, 78, 69, 52, 48, 55, 43, 42});
  buildSymbolRow(state);
  support::CapturingConsole console;
  RunOutput output(console);

  ASSERT_TRUE(printSymbolRow(state, output));
  EXPECT_EQ(console.text(), "O N E 4 0 7 + * ");
  EXPECT_EQ(console.statements().size(), 8U);
  // Index 6 is the seventh statement, from code 43, with its space in the same statement.
  EXPECT_EQ(console.statements()[6], "+ ");
}

}  // namespace
}  // namespace symbols
