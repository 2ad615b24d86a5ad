/*
 * Asks the output handle for its console mode and derives from the answer both how the run is
 * handed over and how the screen is cleared.
 */
#include "console/standard_output.h"

#include <windows.h>

namespace symbols {

StdoutConsole::Setup consoleSetupFor(HANDLE output, HANDLE reportFallback) {
  DWORD mode = 0;
  // The call fails for a file or a pipe, so failure here means the output is no console.
  if (GetConsoleMode(output, &mode) == 0) {
    return {output,      reportFallback, HandOver::WholeRun, ScreenClearing::None,
            systemWrite, systemClose};
  }
  // The console's mode is left as the user has it.
  const ScreenClearing clearing = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0
                                      ? ScreenClearing::ControlSequence
                                      : ScreenClearing::ConsoleApi;
  return {output, reportFallback, HandOver::EachStatement, clearing, systemWrite, systemClose};
}

StdoutConsole::Setup standardOutputSetup() {
  return consoleSetupFor(GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
}

}  // namespace symbols
