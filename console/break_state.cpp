#include "console/break_state.h"

namespace symbols {

namespace {

// Every write of the ending goes on through a later break as long as it
// makes progress. A later break that cuts short a write stuck waiting for
// room, before the system accepted anything of it, ends the program at once.
void writeOrEnd(BreakState& state, std::string_view bytes) noexcept {
  if (writeAll(state.output, bytes, state.write, nullptr, WhenStuck::Stop).stopped) {
    state.endProgram(kBreakExitStatus);
  }
}

void writeEndingAndEnd(BreakState& state, bool terminalShowedBreak) noexcept {
  writeOrEnd(state,
             terminalShowedBreak ? kBreakEnding.substr(kBreakEnding.size() - 2) : kBreakEnding);
  state.endProgram(kBreakExitStatus);
}

}  // namespace

bool claimBreak(BreakState& state) noexcept {
  return !state.failed.load() && !state.ending.exchange(true);
}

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
  writeOrEnd(state, std::string_view(state.bytes, state.endedBytes.load()));
  writeEndingAndEnd(state, terminalShowedBreak);
}

void endAtPendingBreak(BreakState& state, std::size_t accepted, std::size_t ended) noexcept {
  if (!state.outputIsTerminal && accepted < ended) {
    writeOrEnd(state, std::string_view(state.bytes + accepted, ended - accepted));
  }
  writeEndingAndEnd(state, state.terminalShowedBreak.load());
}

}  // namespace symbols
