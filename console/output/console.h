#pragma once

#include <cstdint>
#include <string_view>

namespace symbols {

// Every line the console writes ends in carriage return and line feed.
inline constexpr std::string_view kLineEnd = "\r\n";

// Where a run's output stopped: the first output statement that the system did
// not write whole, and the error its write raised.
struct OutputFault {
  int errorCode = 0;  // 0 while every statement has been written
  std::uint16_t place = 0;
  std::uint16_t statementNumber = 0;  // counted from 1 over the console's life
};

// How a run's output ended.
enum class OutputEnd {
  Complete,     // every statement written, and the output closed where the console owns it
  Failed,       // the system refused a byte: fault() names the statement
  Interrupted,  // a break ended the run (Ctrl-C, Ctrl-Break)
};

// The text console a run writes to. Text goes out in output statements: each
// statement's text reaches the system no later than the run's end, and where
// somebody watches the screen, when the statement ends.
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

  // Ends the current output statement; `place` names it in a fault. False
  // when the run must stop here: the system refused a byte, or a break came.
  // From then on every statement is false, and later text is dropped.
  [[nodiscard]] virtual bool finishStatement(std::uint16_t place) = 0;
  // Writes every ended statement the system does not have yet and, after a
  // complete run, closes the output where the console owns it, so that an
  // error the system reports only then is the run's. After a break, it writes
  // the break's ending instead.
  [[nodiscard]] virtual OutputEnd finishRun() = 0;
  // The statement that holds the first byte the system refused.
  virtual OutputFault fault() const = 0;

  // Writes a failure report line straight to the output, outside the run's
  // statements; where the output refuses it, or once it is closed, to the
  // console's fallback (the standard error).
  virtual void reportFailure(std::string_view line) = 0;
};

}  // namespace symbols
