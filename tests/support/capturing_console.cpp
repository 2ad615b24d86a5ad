#include "tests/support/capturing_console.h"

namespace symbols::testing {

void CapturingConsole::failAtStatement(int number, int errorCode) {
  failingStatement_ = number;
  errorCode_ = errorCode;
}

void CapturingConsole::clearScreen() {
  ++clearCount_;
  note("clear");
}

void CapturingConsole::writeText(std::string_view text) {
  take(text);
}
void CapturingConsole::writeInteger(int value) {
  take(std::to_string(value));
}
void CapturingConsole::writeChar(char character) {
  take(std::string_view(&character, 1));
}
void CapturingConsole::endLine() {
  take("\r\n");
}

int CapturingConsole::finishStatement() {
  note("statement");
  if (failed_) {
    wroteAfterFailure_ = true;
    return errorCode_;
  }
  statements_.push_back(pending_);
  pending_.clear();
  if (static_cast<int>(statements_.size()) == failingStatement_) {
    failed_ = true;
    return errorCode_;
  }
  return 0;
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

void CapturingConsole::take(std::string_view bytes) {
  if (failed_) {
    wroteAfterFailure_ = true;
  }
  pending_ += bytes;
}

}  // namespace symbols::testing
