#pragma once

#include <string_view>

#include "console/output_handle.h"

namespace symbols {

// How the console clears the screen it writes to.
enum class ScreenClearing {
  None,             // a pipe, a file, a dumb terminal: there is no screen to clear
  ControlSequence,  // kHomeAndErase, handed over with the first statement
  ConsoleApi,       // a Windows console that takes no control sequences
};

// The bytes that home the cursor and blank a terminal's screen.
inline constexpr std::string_view kHomeAndErase = "\x1b[H\x1b[2J";

// Blanks the whole screen of a Windows console in its current colours and
// puts the cursor in row 1, column 1. POSIX terminals take control sequences
// instead, and there it does nothing.
void clearConsoleScreen(OutputHandle output);

}  // namespace symbols
