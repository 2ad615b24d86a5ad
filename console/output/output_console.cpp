#include "console/output/output_console.h"

#include <algorithm>
#include <charconv>

#include "console/break/break_rules.h"
#include "console/output/output_error.h"
#include "console/signals/signals.h"

namespace symbols {

OutputConsole::OutputConsole(const Setup& setup, std::span<char> bytes,
                             std::span<StatementEnd> statements, Breaks* breaks)
    : setup_(setup), buffer_(bytes, statements), breaks_(breaks) {}

void OutputConsole::clearScreen() {
  // Buffered, the sequence goes with the first statement: no write of its
  // own. A call clears at once, before anything is written.
  append(setup_.clearingSequence);
  if (setup_.clear != nullptr) {
    setup_.clear(setup_.output);
  }
}

void OutputConsole::writeText(std::string_view text) {
  append(text);
}

void OutputConsole::writeInteger(int value) {
  char digits[11];  // "-2147483648"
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
  if (state_ == State::Running && !buffer_.endStatement(place)) {
    flushBuffered();  // no room to mark another end: the buffer goes first
    if (state_ == State::Running) {
      (void)buffer_.endStatement(place);  // an empty buffer has room
    }
  }
  if (state_ == State::Running) {
    if (breakEndsRun(breaks_)) {
      state_ = State::BreakAtEnd;
    } else if (setup_.flush == FlushPolicy::EachStatement) {
      flushBuffered();
    }
  } else if (state_ == State::RefusedOpen) {
    fault_.place = place;
    state_ = State::Failed;
  }
  return state_ == State::Running;
}

OutputEnd OutputConsole::finishRun() {
  if (state_ == State::Running) {
    flushBuffered();
    if (state_ == State::Running && breakEndsRun(breaks_)) {
      state_ = State::BreakAtEnd;  // the run is written, but its output still runs
    }
  }
  if (state_ == State::Running) {
    if (closeOutput()) {
      state_ = State::Complete;
    }
  } else if (state_ == State::BreakAtEnd || state_ == State::BreakInFlush) {
    endAtBreak();
  }
  switch (state_) {
    case State::Complete:
      return OutputEnd::Complete;
    case State::EndedByBreak:
    case State::AbandonedAtBreak:
      return OutputEnd::Interrupted;
    default:
      return OutputEnd::Failed;
  }
}

void OutputConsole::reportFailure(std::string_view line) {
  ignoreBrokenPipeSignal();
  BreakWatch watch(breaks_, WritePurpose::FailureReport);
  if (!closeTried()) {
    const WriteOutcome outcome = writeAll(setup_.output, line, setup_.write, &watch);
    if (outcome.error == 0) {
      return;  // written, or abandoned at a break
    }
  }
  // A failed close may have left the descriptor open, or its number to a file
  // opened since: either way it is no longer the run's output.
  (void)writeAll(setup_.reportFallback, line, setup_.write, &watch);  // nowhere left to tell of it
}

void OutputConsole::append(std::string_view text) {
  // After a failure or a break nothing more is offered: what the system has
  // is the run's output, and the bytes it refused are not sent again.
  while (state_ == State::Running) {
    text = buffer_.append(text);
    if (text.empty()) {
      return;
    }
    flushBuffered();  // more than the buffer holds goes out in pieces
  }
}

void OutputConsole::flushBuffered() {
  const std::string_view buffered = buffer_.buffered();
  if (!buffered.empty()) {
    BreakWatch watch(breaks_, WritePurpose::RunText);
    const WriteOutcome outcome = writeAll(setup_.output, buffered, setup_.write, &watch);
    if (outcome.error != 0) {
      noteRefusal(outcome.written, outputErrorCode(outcome.error));
      return;
    }
    if (outcome.ended) {
      // The buffer stays, for the ending to take up where the system stopped.
      state_ = State::BreakInFlush;
      writtenBeforeBreak_ = outcome.written;
      return;
    }
  }
  buffer_.clear();
}

void OutputConsole::endAtBreak() {
  breaks_->discardTypedKeys();
  const bool caretCShown = breaks_->terminalShowedCaretC(setup_.output);
  // Every ended statement reaches the output once: what the system does not
  // have of them goes now, the open statement's bytes do not. Flushed a
  // statement at a time, to a terminal that has shown the break after what it
  // was given, a statement the break cut is left so (its rest would stand
  // after the ^C).
  const std::string_view ended = buffer_.ended();
  std::size_t from = 0;
  if (state_ == State::BreakInFlush) {
    from = setup_.flush == FlushPolicy::EachStatement ? ended.size()
                                                      : std::min(writtenBeforeBreak_, ended.size());
  }
  breaks_->startWakeUps();
  bool written = false;
  // A refusal is the run's failure, break or not: the user must never read of
  // a break for text that did not arrive.
  if (const WriteOutcome rest = writeEnding(ended.substr(from)); rest.error != 0) {
    noteRefusal(from + rest.written, outputErrorCode(rest.error));
  } else if (!rest.ended) {
    buffer_.clear();
    if (const WriteOutcome caretC = writeEnding(breakEnding(caretCShown)); caretC.error != 0) {
      failAtLastStatement(outputErrorCode(caretC.error), State::Failed);
    } else {
      written = !caretC.ended;
    }
  }
  // Before the close: an interrupted close would count as done.
  breaks_->stopWakeUps();
  if (written && closeOutput()) {
    state_ = State::EndedByBreak;
  }
}

WriteOutcome OutputConsole::writeEnding(std::string_view bytes) {
  BreakWatch watch(breaks_, WritePurpose::Ending);
  const WriteOutcome outcome = writeAll(setup_.output, bytes, setup_.write, &watch);
  if (outcome.ended) {
    state_ = State::AbandonedAtBreak;
  }
  return outcome;
}

bool OutputConsole::closeOutput() {
  if (setup_.close == nullptr) {
    return true;
  }
  if (const int error = setup_.close(setup_.output); error != 0) {
    // The system refused what it had of the last statement after all.
    failAtLastStatement(outputErrorCode(error), State::FailedAtClose);
    return false;
  }
  return true;
}

bool OutputConsole::closeTried() const {
  return setup_.close != nullptr && (state_ == State::Complete || state_ == State::EndedByBreak ||
                                     state_ == State::FailedAtClose);
}

void OutputConsole::noteRefusal(std::size_t bufferedByte, int errorCode) {
  const BufferedStatement refused = buffer_.holding(bufferedByte);
  fault_ = {errorCode, refused.place, refused.number};
  state_ = refused.open ? State::RefusedOpen : State::Failed;
}

void OutputConsole::failAtLastStatement(int errorCode, State failed) {
  const BufferedStatement last = buffer_.lastEnded();
  fault_ = {errorCode, last.place, last.number};
  state_ = failed;
}

}  // namespace symbols
