#pragma once

#include <string_view>

namespace symbols {

// The text console a run writes to. Text goes out in output statements: the
// writes of one statement are collected and handed to the system together when
// finishStatement() ends it, so each statement reaches the screen whole and at once.
class Console {
 public:
  virtual ~Console() = default;

  // The whole screen blank, the cursor in row 1, column 1.
  virtual void clearScreen() = 0;
  // The text's characters as they stand, one byte each, nothing added.
  virtual void writeText(std::string_view text) = 0;
  // Decimal, fewest digits, a minus sign only for a negative value, no spaces.
  virtual void writeInteger(int value) = 0;
  virtual void writeChar(char character) = 0;
  // Carriage return, then line feed.
  virtual void endLine() = 0;

  // Ends the current output statement: hands its text to the system and returns
  // the console's pending error code, 0 while there is none. Once an error is
  // pending it stays, and later text is dropped.
  [[nodiscard]] virtual int finishStatement() = 0;

  // Writes a failure report line straight to the standard output, outside the
  // statement buffer; where the standard output refuses it, to the standard error.
  virtual void reportFailure(std::string_view line) = 0;
};

}  // namespace symbols
