#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/break_state.h"
#include "console/console.h"
#include "console/output_close.h"
#include "console/output_handle.h"
#include "console/screen_clearing.h"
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

// The console over the standard output, or any output handle. It holds the
// text of its statements in fixed storage until it hands them over, each in
// one write as it ends or all of them in one write when the run ends. When the
// system refuses a byte, the statement that holds it is the one that failed:
// the same statement, whichever the hand-over.
class StdoutConsole final : public Console {
 public:
  struct Setup {
    OutputHandle output{};
    // Takes a failure report that `output` refuses, and every report once
    // `output` is closed.
    OutputHandle reportFallback{};
    HandOver handOver = HandOver::EachStatement;
    ScreenClearing screenClearing = ScreenClearing::None;
    SystemWrite write = systemWrite;  // every write the console makes goes through it
    // Closes `output` after a complete run, so that an error the system
    // reports only then is still the run's (OutputClose); null leaves it open.
    SystemClose close = nullptr;
  };

  // `bytes` and `statements` are the storage; text beyond it is handed over
  // in pieces, so a whole run should fit. `breakState` is where a break finds
  // what the console holds: it must outlive every break, so the program keeps
  // it in static storage.
  StdoutConsole(const Setup& setup, std::span<char> bytes, std::span<StatementEnd> statements,
                BreakState& breakState);

  void clearScreen() override;
  void writeText(std::string_view text) override;
  void writeInteger(int value) override;
  void writeChar(char character) override;
  void endLine() override;
  [[nodiscard]] int finishStatement(std::uint16_t place) override;
  [[nodiscard]] int finishRun() override;
  OutputFault fault() const override { return fault_; }
  void reportFailure(std::string_view line) override;

 private:
  void append(std::string_view text);
  void writeHeld();
  void close();
  void noteRefusal(std::size_t accepted, int errorCode);

  Setup setup_;
  std::span<char> bytes_;
  std::span<StatementEnd> statements_;
  BreakState& breakState_;
  OutputClose outputClose_;
  std::uint16_t lastPlace_ = 0;        // the place of the latest ended statement
  std::size_t heldBytes_ = 0;          // ended statements and the open one
  std::size_t heldStatements_ = 0;     // ended statements held
  std::size_t statementsGone_ = 0;     // ended statements handed over before those held
  bool openStatementRefused_ = false;  // the fault lies in the statement not ended yet
  OutputFault fault_;
};

}  // namespace symbols
