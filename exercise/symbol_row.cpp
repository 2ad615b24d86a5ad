#include "exercise/symbol_row.h"

namespace symbols {

void buildSymbolRow(RunState& state) {
  for (std::int16_t position = 1; position <= state.lastPosition; ++position) {
    state.symbolRow[position] = static_cast<char>(state.codeTable[position] & 0xFF);
  }
}

bool printSymbolRow(const RunState& state, RunOutput& output) {
  for (std::int16_t position = 1; position <= state.lastPosition; ++position) {
    output.console().writeChar(state.symbolRow[position]);
    output.console().writeChar(' ');
    if (!output.check(StatementPlace::RowSymbol)) {
      return false;
    }
  }
  return true;
}

}  // namespace symbols
