#include "console/break_state.h"

namespace symbols {

namespace {

void writeEndingAndEnd(BreakState& state, bool terminalShowedBreak) noexcept {
  const std::string_view ending =
      terminalShowedBreak ? kBreakEnding.substr(kBreakEnding.size() - 2) : kBreakEnding;
  (void)writeAll(state.output, ending, state.write);
  state.endProgram(kBreakExitStatus);
}

}  // namespace

void breakArrived(BreakState& state, bool terminalShowedBreak) noexcept {
  if (state.outputClosed.load()) {
    state.endProgram(kBreakExitStatus);  // the output is closed: nothing more to show
    return;
  }
  if (state.writing.load()) {
    state.terminalShowedBreak.store(terminalShowedBreak);
    state.breakPending.store(true);
    return;
  }
  const std::size_t ended = state.endedBytes.load();
  (void)writeAll(state.output, std::string_view(state.bytes, ended), state.write);
  writeEndingAndEnd(state, terminalShowedBreak);
}

void endAtPendingBreak(BreakState& state, std::size_t accepted, std::size_t ended) noexcept {
  if (!state.outputIsTerminal && accepted < ended) {
    (void)writeAll(state.output, std::string_view(state.bytes + accepted, ended - accepted),
                   state.write);
  }
  writeEndingAndEnd(state, state.terminalShowedBreak.load());
}

}  // namespace symbols
