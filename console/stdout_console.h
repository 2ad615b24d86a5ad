#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"
#include "console/held_text.h"
#include "console/output_handle.h"
#include "console/write_all.h"

namespace symbols {

// When the console hands its text to the system.
enum class HandOver {
  EachStatement,  // as each statement ends: a terminal shows the listing grow code by code
  WholeRun,       // once, when the run ends: into a pipe or a file nobody watches it grow
};

// Where one held statement ends in the console's storage, and its place.
struct StatementEnd {
  std::uint16_t end = 0;
  std::uint16_t place = 0;
};

// How the console clears the screen it writes to.
enum class ScreenClearing {
  None,             // a pipe, a file, a dumb terminal: there is no screen to clear
  ControlSequence,  // kHomeAndErase, handed over with the first statement
  ConsoleApi,       // a Windows console that takes no control sequences
};

// The bytes that home the cursor and blank a terminal's screen.
inline constexpr std::string_view kHomeAndErase = "\x1b[H\x1b[2J";

// The console over the standard output, or any output handle. It holds the
// text of its statements in fixed storage until it hands them over, each in
// one write as it ends or all of them in one write when the run ends. When the
// system refuses a byte, the statement that holds it is the one that failed:
// the same statement, whichever the hand-over.
class StdoutConsole final : public Console {
 public:
  struct Setup {
    OutputHandle output{};
    OutputHandle reportFallback{};  // takes a failure report that `output` refuses
    HandOver handOver = HandOver::EachStatement;
    ScreenClearing screenClearing = ScreenClearing::None;
    SystemWrite write = systemWrite;  // every write the console makes goes through it
  };

  // `bytes` and `statements` are the storage; text beyond it is handed over
  // in pieces, so a whole run should fit.
  StdoutConsole(const Setup& setup, std::span<char> bytes, std::span<StatementEnd> statements);

  void clearScreen() override;
  void writeText(std::string_view text) override;
  void writeInteger(int value) override;
  void writeChar(char character) override;
  void endLine() override;
  [[nodiscard]] int finishStatement(std::uint16_t place) override;
  [[nodiscard]] int finishRun() override;
  OutputFault fault() const override { return fault_; }
  void reportFailure(std::string_view line) override;

  // What the break handler needs to hand over the statements still held.
  const HeldText& heldText() const { return held_; }

 private:
  void append(std::string_view text);
  void handOver();
  void noteRefusal(std::size_t accepted, int errorCode);

  Setup setup_;
  std::span<char> bytes_;
  std::span<StatementEnd> statements_;
  HeldText held_;
  std::size_t heldBytes_ = 0;          // ended statements and the open one
  std::size_t heldStatements_ = 0;     // ended statements held
  std::size_t statementsGone_ = 0;     // ended statements handed over before those held
  bool openStatementRefused_ = false;  // the fault lies in the statement not ended yet
  OutputFault fault_;
};

}  // namespace symbols
