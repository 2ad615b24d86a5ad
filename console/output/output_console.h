#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/break/breaks.h"
#include "console/output/console.h"
#include "console/output/output_handle.h"
#include "console/output/statement_buffer.h"
#include "console/output/write_all.h"

namespace symbols {

// When the console flushes its buffer to the system.
enum class FlushPolicy {
  EachStatement,  // as each statement ends: a terminal shows the listing grow code by code
  WholeRun,       // once, when the run ends: into a pipe or a file nobody watches it grow
};

// Blanks a screen by a call to the system, where the output takes no control
// sequences (a Windows console without them).
using SystemClear = void (*)(OutputHandle output);

// The console over an output handle (the standard output, in the program). It
// buffers the text of its statements in fixed storage and flushes it as its
// policy says, each statement in one write as it ends or the whole run in one
// write when the run ends. When the system refuses a byte, the statement that
// holds it is the one that failed: the same statement, whichever the policy.
//
// It ends the run on a break itself, on the run's own thread, as
// break_rules.h says: it writes the ending, then closes the output. Flushed a
// statement at a time (a terminal, which shows the break after what it was
// given), a statement whose write the break ended stays as it was cut;
// otherwise the ending first writes what the system does not have yet of the
// ended statements, so that each reaches a pipe or a file exactly once.
class OutputConsole final : public Console {
 public:
  struct Setup {
    OutputHandle output{};
    // Takes a failure report that `output` refuses, and every report once
    // `output` is closed.
    OutputHandle reportFallback{};
    FlushPolicy flush = FlushPolicy::EachStatement;
    // Control sequences that clear the screen, buffered ahead of the first
    // statement; empty: none.
    std::string_view clearingSequence{};
    // Clears the screen by a call instead; null: none.
    SystemClear clear = nullptr;
    SystemWrite write = systemWrite;  // every write the console makes goes through it
    // Closes `output` at the end of the run, so that an error the system
    // reports only then is still the run's; null leaves it open.
    SystemClose close = nullptr;
  };

  // `bytes` and `statements` are the buffer's storage; text beyond it is
  // flushed in pieces, so a whole run should fit. `breaks`, where given, are
  // looked at while the run goes on.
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
    Running,        // statements are buffered and flushed as the policy says
    BreakAtEnd,     // a break came at a statement's end: the ending is due
    BreakInFlush,   // a break ended a flush after `writtenBeforeBreak_` bytes: the ending is due
    RefusedOpen,    // the system refused a byte of the open statement: its place comes at its end
    Failed,         // the system refused a byte; the output is still open
    FailedAtClose,  // the close failed: the output is no longer written
    Complete,       // every statement written, and the output closed
    EndedByBreak,   // the ending is written and the output closed
    AbandonedAtBreak,  // a later break found the output without room: the ending left unwritten
  };

  void append(std::string_view text);
  void flushBuffered();
  void endAtBreak();
  // One write of the ending; a later break that ends it ends the run's output.
  WriteOutcome writeEnding(std::string_view bytes);
  [[nodiscard]] bool closeOutput();
  // Once its close is tried the output is no longer the run's, whatever the close returned.
  [[nodiscard]] bool closeTried() const;
  void noteRefusal(std::size_t bufferedByte, int errorCode);
  void failAtLastStatement(int errorCode, State failed);

  Setup setup_;
  StatementBuffer buffer_;
  Breaks* breaks_;
  State state_ = State::Running;
  std::size_t writtenBeforeBreak_ = 0;  // in BreakInFlush: the buffered bytes the system has
  OutputFault fault_;
};

}  // namespace symbols
