#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/break/breaks.h"
#include "console/output/console.h"
#include "console/output/output_handle.h"
#include "console/output/write_all.h"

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

// Blanks a screen by a call to the system, where the output takes no control
// sequences (a Windows console without them).
using SystemClear = void (*)(OutputHandle output);

// The console over an output handle (the standard output, in the program). It
// holds the text of its statements in fixed storage until it hands them over,
// each in one write as it ends or all of them in one write when the run ends.
// When the system refuses a byte, the statement that holds it is the one that
// failed: the same statement, whichever the hand-over.
//
// It ends the run on a break itself, on the run's own thread, at the next
// statement or as soon as a write of it returns cut short: it writes what
// the run had ended and the system has not accepted yet, then ^C and a line
// end, and closes the output. Handed over a statement at a time (a terminal,
// which shows the break after what it accepted), a statement the break cut
// short stays as it was cut. Once the system has refused a byte, a break
// changes nothing.
class OutputConsole final : public Console {
 public:
  struct Setup {
    OutputHandle output{};
    // Takes a failure report that `output` refuses, and every report once
    // `output` is closed.
    OutputHandle reportFallback{};
    HandOver handOver = HandOver::EachStatement;
    // Control sequences that clear the screen, held ahead of the first
    // statement; empty: none.
    std::string_view clearingSequence{};
    // Clears the screen by a call instead; null: none.
    SystemClear clear = nullptr;
    SystemWrite write = systemWrite;  // every write the console makes goes through it
    // Closes `output` at the end of the run, so that an error the system
    // reports only then is still the run's; null leaves it open.
    SystemClose close = nullptr;
  };

  // `bytes` and `statements` are the storage; text beyond it is handed over
  // in pieces, so a whole run should fit. `breaks`, where given, are looked
  // at while the run goes on.
  OutputConsole(const Setup& setup, std::span<char> bytes, std::span<StatementEnd> statements,
                Breaks* breaks = nullptr);

  void clearScreen() override;
  void writeText(std::string_view text) override;
  void writeInteger(int value) override;
  void writeChar(char character) override;
  void endLine() override;
  [[nodiscard]] bool finishStatement(std::uint16_t place) override;
  [[nodiscard]] OutputEnd finishRun() override;
  OutputFault fault() const override { return fault_; }
  void reportFailure(std::string_view line) override;

 private:
  enum class State {
    Running,
    Interrupted,  // a break came: the ending is due, or written
    Failed,       // the system refused a byte, or the close failed
  };

  void append(std::string_view text);
  void handOverHeld();
  void endAtBreak();
  bool writeEnding(std::string_view bytes, std::size_t fromHeldByte);
  void closeOutput();
  void noteRefusal(std::size_t heldByte, int errorCode);
  void failAtLastStatement(int errorCode);
  [[nodiscard]] bool breakCame() const;

  Setup setup_;
  std::span<char> bytes_;
  std::span<StatementEnd> statements_;
  Breaks* breaks_;
  State state_ = State::Running;
  std::uint16_t lastPlace_ = 0;        // the place of the latest ended statement
  std::size_t heldBytes_ = 0;          // ended statements and the open one
  std::size_t heldStatements_ = 0;     // ended statements held
  std::size_t statementsGone_ = 0;     // ended statements handed over before those held
  std::size_t heldAccepted_ = 0;       // held bytes the system accepted before a break
  bool cutShortByBreak_ = false;       // a break cut short the write of what is held
  bool openStatementRefused_ = false;  // the fault lies in the statement not ended yet
  bool outputClosed_ = false;          // the close was tried: the output is no longer written
  OutputFault fault_;
};

}  // namespace symbols
