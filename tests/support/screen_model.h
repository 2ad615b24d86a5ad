#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace symbols::support {

// How a terminal treats a character written in its last column.
enum class WrapMode {
  Immediate,  // the cursor moves at once to column 1 of the next row
  Deferred,   // the cursor stays until the next character comes (xterm, tmux)
};

struct Screen {
  std::vector<std::string> rows;  // trailing blanks trimmed
  int cursorRow = 0;              // counted from 0
  int cursorColumn = 0;
};

// What a blank `columns` x `rows` screen shows after `bytes`: printable
// characters, carriage return, line feed, scrolling at the bottom, and the
// home and erase sequences the program uses.
Screen renderScreen(std::string_view bytes, int columns, int rows, WrapMode mode);

}  // namespace symbols::support
