/*
 * Copies the filled part of the code table into the row as characters and lists it; buildSymbolRow
 * must run first, as printing reads only the row.
 */
#include "exercise/symbol_row.h"

namespace symbols {

void buildSymbolRow(RunState& state) {
  for (std::int16_t position = 1; position <= state.lastPosition; ++position) {
    state.symbolRow[position] = static_cast<char>(state.codeTable[position] & 0xFF);
  }
}

bool printSymbolRow(const RunState& state, RunOutput& output) {
  for (std::int16_t position = 1; position <= state.lastPosition; ++position) {
    if (!output.rowSymbol(state.symbolRow[position])) {
      return false;
    }
  }
  return true;
}

}  // namespace symbols
