#include "console/screen_clearing.h"

#include <windows.h>

namespace symbols {

void clearConsoleScreen(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (GetConsoleScreenBufferInfo(output, &screen) == 0) {
    return;
  }
  const COORD home{0, 0};
  const auto cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  DWORD done = 0;
  // Blank in the colours the console has now: the program changes no colour.
  FillConsoleOutputCharacterA(output, ' ', cells, home, &done);
  FillConsoleOutputAttribute(output, screen.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(output, home);
}

}  // namespace symbols
