/*
 * Gathers written text in one pending string and cuts it into a statement at each finishStatement,
 * with the place stored at the same index. A planned failure or break takes effect after that
 * statement is stored; from then on finishStatement returns false, and finishRun tells how the run
 * ended.
 */
#include "tests/support/capturing_console.h"

namespace symbols::support {

void CapturingConsole::failAtStatement(int number, int errorCode) {
  failingStatement_ = number;
  errorCode_ = errorCode;
}

void CapturingConsole::clearScreen() {
  ++clearCount_;
  note("clear");
}

void CapturingConsole::writeText(std::string_view text) {
  collect(text);
}
void CapturingConsole::writeInteger(int value) {
  collect(std::to_string(value));
}
void CapturingConsole::writeChar(char character) {
  collect(std::string_view(&character, 1));
}
void CapturingConsole::endLine() {
  collect("\r\n");
}

void CapturingConsole::breakAtStatement(int number) {
  breakingStatement_ = number;
}

bool CapturingConsole::finishStatement(std::uint16_t place) {
  note("statement");
  // Nothing is stored once the run has stopped, so this text stays in pending_, where unfinished()
  // shows it.
  if (stopped_) {
    wroteAfterFailure_ = true;
    return false;
  }
  statements_.push_back(pending_);
  places_.push_back(place);
  pending_.clear();
  // Taken after the push, so the first statement is number 1 and the default plans of 0 match
  // none.
  const auto number = static_cast<int>(statements_.size());
  if (number == failingStatement_) {
    fault_ = {errorCode_, place, static_cast<std::uint16_t>(number)};
  }
  stopped_ = number == failingStatement_ || number == breakingStatement_;
  return !stopped_;
}

OutputEnd CapturingConsole::finishRun() {
  note("finish");
  ++finishRunCount_;
  // Checked first, because a failure sets stopped_ just as a break does.
  if (fault_.errorCode != 0) {
    return OutputEnd::Failed;
  }
  return stopped_ ? OutputEnd::Interrupted : OutputEnd::Complete;
}

void CapturingConsole::reportFailure(std::string_view line) {
  note("report");
  reports_.emplace_back(line);
}

std::string CapturingConsole::text() const {
  std::string all;
  for (const std::string& statement : statements_) {
    all += statement;
  }
  return all;
}

void CapturingConsole::note(const char* event) {
  if (log_ != nullptr) {
    log_->emplace_back(event);
  }
}

void CapturingConsole::collect(std::string_view bytes) {
  if (stopped_) {
    wroteAfterFailure_ = true;
  }
  pending_ += bytes;
}

}  // namespace symbols::support
