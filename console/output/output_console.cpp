#include "console/output/output_console.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>

#include "console/output/output_error.h"
#include "console/output/write_signals.h"

namespace symbols {

OutputConsole::OutputConsole(const Setup& setup, std::span<char> bytes,
                             std::span<StatementEnd> statements, Breaks* breaks)
    : setup_(setup), bytes_(bytes), statements_(statements), breaks_(breaks) {
  assert(!bytes.empty() && !statements.empty());
  assert(bytes.size() <= std::numeric_limits<std::uint16_t>::max());
}

void OutputConsole::clearScreen() {
  // Held, the sequence goes with the first statement: no write of its own. A
  // call clears at once, before anything is written.
  append(setup_.clearingSequence);
  if (setup_.clear != nullptr) {
    setup_.clear(setup_.output);
  }
}

void OutputConsole::writeText(std::string_view text) {
  append(text);
}

void OutputConsole::writeInteger(int value) {
  constexpr std::size_t kLongestInteger = 11;  // "-2147483648"
  if (state_ == State::Running && bytes_.size() - heldBytes_ >= kLongestInteger) {
    char* const start = bytes_.data() + heldBytes_;
    heldBytes_ +=
        static_cast<std::size_t>(std::to_chars(start, start + kLongestInteger, value).ptr - start);
    return;
  }
  char digits[kLongestInteger];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
  append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void OutputConsole::writeChar(char character) {
  append(std::string_view(&character, 1));
}

void OutputConsole::endLine() {
  append(kLineEnd);
}

bool OutputConsole::finishStatement(std::uint16_t place) {
  if (state_ == State::Running && heldStatements_ == statements_.size()) {
    handOverHeld();  // no room to mark another end: what is held goes first
  }
  if (state_ == State::Running) {
    statements_[heldStatements_++] = StatementEnd{static_cast<std::uint16_t>(heldBytes_), place};
    lastPlace_ = place;
    if (breakCame()) {
      state_ = State::Interrupted;
    } else if (setup_.handOver == HandOver::EachStatement) {
      handOverHeld();
    }
  } else if (state_ == State::Failed && openStatementRefused_) {
    fault_.place = place;
    openStatementRefused_ = false;
  }
  return state_ == State::Running;
}

OutputEnd OutputConsole::finishRun() {
  if (state_ == State::Running) {
    handOverHeld();
  }
  if (state_ == State::Running && breakCame()) {
    state_ = State::Interrupted;  // the run is written, but its output still runs
  }
  if (state_ == State::Running) {
    closeOutput();
    return state_ == State::Running ? OutputEnd::Complete : OutputEnd::Failed;
  }
  if (state_ == State::Interrupted) {
    endAtBreak();
  }
  return state_ == State::Failed ? OutputEnd::Failed : OutputEnd::Interrupted;
}

void OutputConsole::reportFailure(std::string_view line) {
  // The program ends with the failure's code, never by a reader gone away.
  ignoreBrokenPipes();
  // A failed close may have left the descriptor open, or its number to a file
  // opened since: either way it is no longer the run's output.
  if (!outputClosed_ && writeAll(setup_.output, line, setup_.write).error == 0) {
    return;
  }
  (void)writeAll(setup_.reportFallback, line, setup_.write);  // nowhere left to tell of it here
}

void OutputConsole::append(std::string_view text) {
  // After a failure or a break nothing more is offered: what the system
  // accepted is the run's output, and the bytes it refused are not sent again.
  if (state_ == State::Running && text.size() <= bytes_.size() - heldBytes_) {
    // The common case, a few bytes that fit: copied in place, no call.
    for (const char byte : text) {
      bytes_[heldBytes_++] = byte;
    }
    return;
  }
  while (!text.empty() && state_ == State::Running) {
    if (heldBytes_ == bytes_.size()) {
      handOverHeld();  // more than the storage holds goes out in pieces
      continue;
    }
    const std::size_t copied = std::min(text.size(), bytes_.size() - heldBytes_);
    std::memcpy(bytes_.data() + heldBytes_, text.data(), copied);
    heldBytes_ += copied;
    text.remove_prefix(copied);
  }
}

void OutputConsole::handOverHeld() {
  assert(state_ == State::Running);
  if (heldBytes_ > 0) {
    const WriteOutcome outcome =
        writeAll(setup_.output, std::string_view(bytes_.data(), heldBytes_), setup_.write, breaks_,
                 BreakRule::First);
    if (outcome.error != 0) {
      noteRefusal(outcome.accepted, outputErrorCode(outcome.error));
      return;
    }
    if (outcome.stopped) {
      // What is held stays, for the ending to take up where the system stopped.
      state_ = State::Interrupted;
      heldAccepted_ = outcome.accepted;
      cutShortByBreak_ = true;
      return;
    }
  }
  statementsGone_ += heldStatements_;
  heldStatements_ = 0;
  heldBytes_ = 0;
}

void OutputConsole::endAtBreak() {
  const bool terminalShowedCaretC = breaks_->prepareEnding(setup_.output);
  // Every ended statement reaches the output once: what the system has not
  // accepted of them goes now, the open statement's bytes do not. Handed over
  // a statement at a time, to a terminal that has shown the break after what
  // it accepted, a statement cut short is left so (its rest would stand after
  // the ^C).
  const std::size_t endedBytes = heldStatements_ == 0 ? 0 : statements_[heldStatements_ - 1].end;
  const bool keepCut = setup_.handOver == HandOver::EachStatement && cutShortByBreak_;
  const std::size_t from = keepCut ? endedBytes : std::min(heldAccepted_, endedBytes);
  if (!writeEnding(std::string_view(bytes_.data() + from, endedBytes - from), from)) {
    return;
  }
  statementsGone_ += heldStatements_;
  heldStatements_ = 0;
  const std::string_view ending = terminalShowedCaretC
                                      ? kBreakEnding.substr(kBreakEnding.size() - kLineEnd.size())
                                      : kBreakEnding;
  if (!writeEnding(ending, 0)) {
    return;
  }
  closeOutput();
}

bool OutputConsole::writeEnding(std::string_view bytes, std::size_t fromHeldByte) {
  const WriteOutcome outcome =
      writeAll(setup_.output, bytes, setup_.write, breaks_, BreakRule::LaterWhenStuck);
  if (outcome.error != 0) {
    // A refusal is the run's failure, break or not: the user must never read
    // of a break for text that did not arrive.
    if (heldStatements_ > 0) {
      noteRefusal(fromHeldByte + outcome.accepted, outputErrorCode(outcome.error));
    } else {
      failAtLastStatement(outputErrorCode(outcome.error));
    }
    return false;
  }
  // Stopped: a later break found the output taking nothing, and the run ends
  // at once.
  return !outcome.stopped;
}

void OutputConsole::closeOutput() {
  if (setup_.close == nullptr) {
    return;
  }
  outputClosed_ = true;
  if (const int error = setup_.close(setup_.output); error != 0) {
    // The system refused what it had accepted of the last statement after all.
    failAtLastStatement(outputErrorCode(error));
  }
}

void OutputConsole::noteRefusal(std::size_t heldByte, int errorCode) {
  state_ = State::Failed;
  fault_.errorCode = errorCode;
  // The statement that failed is the one holding the first byte refused.
  for (std::size_t index = 0; index < heldStatements_; ++index) {
    if (statements_[index].end > heldByte) {
      fault_.place = statements_[index].place;
      fault_.statementNumber = static_cast<std::uint16_t>(statementsGone_ + index + 1);
      return;
    }
  }
  // It lies in the statement still open; its place comes when it ends.
  fault_.statementNumber = static_cast<std::uint16_t>(statementsGone_ + heldStatements_ + 1);
  openStatementRefused_ = true;
}

void OutputConsole::failAtLastStatement(int errorCode) {
  state_ = State::Failed;
  fault_ = {errorCode, lastPlace_, static_cast<std::uint16_t>(statementsGone_ + heldStatements_)};
}

bool OutputConsole::breakCame() const {
  return breaks_ != nullptr && breaks_->count() > 0;
}

}  // namespace symbols
