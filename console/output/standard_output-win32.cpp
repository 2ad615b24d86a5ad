#include "console/output/standard_output.h"

#include <windows.h>

namespace symbols {

namespace {

// Blanks the whole screen of a Windows console in its current colours (the
// program changes no colour) and puts the cursor in row 1, column 1.
void clearConsoleScreen(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (GetConsoleScreenBufferInfo(output, &screen) == 0) {
    return;
  }
  const COORD home{0, 0};
  const auto cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterA(output, ' ', cells, home, &done);
  FillConsoleOutputAttribute(output, screen.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(output, home);
}

}  // namespace

OutputConsole::Setup consoleSetupFor(HANDLE output, HANDLE reportFallback) {
  OutputConsole::Setup setup{.output = output,
                             .reportFallback = reportFallback,
                             .flush = FlushPolicy::WholeRun,
                             .close = systemClose};
  DWORD mode = 0;
  if (GetConsoleMode(output, &mode) != 0) {
    // The console's mode is left as the user has it.
    setup.flush = FlushPolicy::EachStatement;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
      setup.clearingSequence = kHomeAndErase;
    } else {
      setup.clear = clearConsoleScreen;
    }
  }
  return setup;
}

OutputConsole::Setup standardOutputSetup() {
  return consoleSetupFor(GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
}

}  // namespace symbols
