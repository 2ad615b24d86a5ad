#include "console/stdout_console.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>

#include "console/output_error.h"
#include "console/standard_output.h"
#include "console/write_all.h"

namespace symbols {

StdoutConsole::StdoutConsole(const Setup& setup, std::span<char> bytes,
                             std::span<StatementEnd> statements)
    : setup_(setup), bytes_(bytes), statements_(statements) {
  assert(!bytes.empty() && !statements.empty());
  assert(bytes.size() <= std::numeric_limits<std::uint16_t>::max());
  held_.output = setup.output;
  held_.bytes = bytes.data();
  held_.write = setup.write;
}

void StdoutConsole::clearScreen() {
  switch (setup_.screenClearing) {
    case ScreenClearing::ControlSequence:
      append(kHomeAndErase);  // handed over with the first statement: no write of its own
      break;
    case ScreenClearing::ConsoleApi:
      clearConsoleScreen(setup_.output);  // nothing is written yet: the blank screen comes first
      break;
    case ScreenClearing::None:
      break;
  }
}

void StdoutConsole::writeText(std::string_view text) {
  append(text);
}

void StdoutConsole::writeInteger(int value) {
  char digits[12];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
  append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void StdoutConsole::writeChar(char character) {
  append(std::string_view(&character, 1));
}

void StdoutConsole::endLine() {
  append(kLineEnd);
}

int StdoutConsole::finishStatement(std::uint16_t place) {
  if (fault_.errorCode == 0 && heldStatements_ == statements_.size()) {
    handOver();  // no room to mark another end: what is held goes first
  }
  if (fault_.errorCode == 0) {
    statements_[heldStatements_++] = StatementEnd{static_cast<std::uint16_t>(heldBytes_), place};
    held_.endedBytes.store(heldBytes_, std::memory_order_release);
    if (setup_.handOver == HandOver::EachStatement) {
      handOver();
    }
  } else if (openStatementRefused_) {
    fault_.place = place;
    openStatementRefused_ = false;
  }
  return fault_.errorCode;
}

int StdoutConsole::finishRun() {
  if (fault_.errorCode == 0) {
    handOver();
  }
  return fault_.errorCode;
}

void StdoutConsole::reportFailure(std::string_view line) {
  if (writeAll(setup_.output, line, setup_.write).error != 0) {
    (void)writeAll(setup_.reportFallback, line,
                   setup_.write);  // nowhere left to tell of a failure here
  }
}

void StdoutConsole::append(std::string_view text) {
  // After a failure nothing more is offered: what the system accepted is the
  // run's output, and the bytes it refused are not sent again.
  while (!text.empty() && fault_.errorCode == 0) {
    if (heldBytes_ == bytes_.size()) {
      handOver();  // more than the storage holds goes out in pieces
      continue;
    }
    const std::size_t taken = std::min(text.size(), bytes_.size() - heldBytes_);
    std::memcpy(bytes_.data() + heldBytes_, text.data(), taken);
    heldBytes_ += taken;
    text.remove_prefix(taken);
  }
}

void StdoutConsole::handOver() {
  if (heldBytes_ > 0 && fault_.errorCode == 0) {
    held_.handingOver.store(true);
    const WriteOutcome outcome =
        writeAll(setup_.output, std::string_view(bytes_.data(), heldBytes_), setup_.write);
    if (outcome.error != 0) {
      noteRefusal(outcome.accepted, outputErrorCode(outcome.error));
    }
  }
  statementsGone_ += heldStatements_;
  heldStatements_ = 0;
  heldBytes_ = 0;
  held_.endedBytes.store(0, std::memory_order_release);
  held_.handingOver.store(false);
}

void StdoutConsole::noteRefusal(std::size_t accepted, int errorCode) {
  fault_.errorCode = errorCode;
  // The statement that failed is the one holding the first byte refused.
  for (std::size_t index = 0; index < heldStatements_; ++index) {
    if (statements_[index].end > accepted) {
      fault_.place = statements_[index].place;
      fault_.statementNumber = static_cast<std::uint16_t>(statementsGone_ + index + 1);
      return;
    }
  }
  // It lies in the statement still open; its place comes when it ends.
  fault_.statementNumber = static_cast<std::uint16_t>(statementsGone_ + heldStatements_ + 1);
  openStatementRefused_ = true;
}

}  // namespace symbols
