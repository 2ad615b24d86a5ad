/*
 * Plays a program's output onto a grid of characters, to tell what a user would see. renderScreen
 * cuts the bytes into escape sequences, control codes and printable characters and passes each to
 * Terminal, which holds the cells, the cursor and a wrap that may be pending. An unknown control
 * code throws, so a test cannot pass on output the model misreads.
 */
#include "tests/support/screen_model.h"

#include <stdexcept>

namespace symbols::support {

namespace {

class Terminal {
 public:
  Terminal(int columns, int rows, WrapMode mode)
      : columns_(columns), mode_(mode), cells_(static_cast<std::size_t>(rows), blankRow()) {}

  void put(char character) {
    // The wrap put off by the last column happens now, before the new character is placed.
    if (wrapPending_) {
      wrapPending_ = false;
      column_ = 0;
      lineFeed();
    }
    cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = character;
    if (++column_ < columns_) {
      return;
    }
    if (mode_ == WrapMode::Deferred) {
      // With 80 columns, a character in column 79 leaves the cursor at 79 here; in Immediate mode
      // it goes to column 0 of the next row.
      column_ = columns_ - 1;
      wrapPending_ = true;
    } else {
      column_ = 0;
      lineFeed();
    }
  }

  void carriageReturn() {
    wrapPending_ = false;
    column_ = 0;
  }

  void lineFeed() {
    wrapPending_ = false;
    if (row_ + 1 < static_cast<int>(cells_.size())) {
      ++row_;
      return;
    }
    // On the bottom row the text scrolls: the top row is lost and the cursor's row number stays.
    cells_.erase(cells_.begin());
    cells_.push_back(blankRow());
  }

  void home() {
    wrapPending_ = false;
    row_ = 0;
    column_ = 0;
  }

  void erase() {
    for (std::string& row : cells_) {
      row = blankRow();
    }
  }

  Screen screen() const {
    Screen screen{cells_, row_, column_};
    for (std::string& row : screen.rows) {
      // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
      // erased.
      row.erase(row.find_last_not_of(' ') + 1);
    }
    return screen;
  }

 private:
  std::string blankRow() const { return std::string(static_cast<std::size_t>(columns_), ' '); }

  // columns_ must stay declared before cells_, whose initializer reads it through blankRow().
  int columns_;
  WrapMode mode_;
  std::vector<std::string> cells_;
  int row_ = 0;
  int column_ = 0;
  bool wrapPending_ = false;
};

}  // namespace

Screen renderScreen(std::string_view bytes, int columns, int rows, WrapMode mode) {
  Terminal terminal(columns, rows, mode);
  while (!bytes.empty()) {
    if (bytes.starts_with("\x1b[H")) {
      terminal.home();
      bytes.remove_prefix(3);
      continue;
    }
    if (bytes.starts_with("\x1b[2J")) {
      terminal.erase();
      bytes.remove_prefix(4);
      continue;
    }
    const char character = bytes.front();
    bytes.remove_prefix(1);
    if (character == '\r') {
      terminal.carriageReturn();
    } else if (character == '\n') {
      terminal.lineFeed();
    } else if (static_cast<unsigned char>(character) >= 0x20 && character != 0x7f) {
      terminal.put(character);
    } else {
      throw std::invalid_argument("a control code the model does not know: " +
                                  std::to_string(static_cast<int>(character)));
    }
  }
  return terminal.screen();
}

}  // namespace symbols::support
