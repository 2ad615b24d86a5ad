#include "console/stdout_console.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>

#include "console/output_error.h"
#include "console/screen_clearing.h"

namespace symbols {

StdoutConsole::StdoutConsole(const Setup& setup, std::span<char> bytes,
                             std::span<StatementEnd> statements, BreakState& breakState)
    : setup_(setup),
      bytes_(bytes),
      statements_(statements),
      breakState_(breakState),
      outputClose_(setup.output, setup.reportFallback, setup.write, setup.close,
                   breakState.outputClosed) {
  assert(!bytes.empty() && !statements.empty());
  assert(bytes.size() <= std::numeric_limits<std::uint16_t>::max());
  breakState_.output = setup.output;
  breakState_.write = setup.write;
  breakState_.bytes = bytes.data();
  // Only a terminal takes each statement as it ends.
  breakState_.outputIsTerminal = setup.handOver == HandOver::EachStatement;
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
  constexpr std::size_t kLongestInteger = 11;  // "-2147483648"
  if (fault_.errorCode == 0 && bytes_.size() - heldBytes_ >= kLongestInteger) {
    char* const start = bytes_.data() + heldBytes_;
    heldBytes_ +=
        static_cast<std::size_t>(std::to_chars(start, start + kLongestInteger, value).ptr - start);
    return;
  }
  char digits[kLongestInteger];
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
    writeHeld();  // no room to mark another end: what is held goes first
  }
  if (fault_.errorCode == 0) {
    statements_[heldStatements_++] = StatementEnd{static_cast<std::uint16_t>(heldBytes_), place};
    lastPlace_ = place;
    breakState_.endedBytes.store(heldBytes_);
    if (setup_.handOver == HandOver::EachStatement) {
      writeHeld();
    }
  } else if (openStatementRefused_) {
    fault_.place = place;
    openStatementRefused_ = false;
  }
  return fault_.errorCode;
}

int StdoutConsole::finishRun() {
  if (fault_.errorCode == 0) {
    writeHeld();
  }
  if (fault_.errorCode == 0) {
    close();
  }
  return fault_.errorCode;
}

void StdoutConsole::reportFailure(std::string_view line) {
  outputClose_.report(line);
}

void StdoutConsole::append(std::string_view text) {
  // After a failure nothing more is offered: what the system accepted is the
  // run's output, and the bytes it refused are not sent again.
  if (fault_.errorCode == 0 && text.size() <= bytes_.size() - heldBytes_) {
    // The common case, a few bytes that fit: copied in place, no call.
    for (const char byte : text) {
      bytes_[heldBytes_++] = byte;
    }
    return;
  }
  while (!text.empty() && fault_.errorCode == 0) {
    if (heldBytes_ == bytes_.size()) {
      writeHeld();  // more than the storage holds goes out in pieces
      continue;
    }
    const std::size_t copied = std::min(text.size(), bytes_.size() - heldBytes_);
    std::memcpy(bytes_.data() + heldBytes_, text.data(), copied);
    heldBytes_ += copied;
    text.remove_prefix(copied);
  }
}

void StdoutConsole::writeHeld() {
  // After a failure nothing more is offered: every caller has looked.
  assert(fault_.errorCode == 0);
  if (heldBytes_ > 0) {
    const std::size_t ended = breakState_.endedBytes.load();
    breakState_.writing.store(true);
    const WriteOutcome outcome =
        writeAll(setup_.output, std::string_view(bytes_.data(), heldBytes_), setup_.write,
                 &breakState_.breakPending);
    // Nothing is held from here on, before the write counts as over: a break
    // that comes now must not write any of it again.
    breakState_.endedBytes.store(0);
    breakState_.writing.store(false);
    if (breakState_.breakPending.load()) {
      endAtPendingBreak(breakState_, outcome.accepted, ended);
    }
    if (outcome.error != 0) {
      noteRefusal(outcome.accepted, outputErrorCode(outcome.error));
    }
  }
  statementsGone_ += heldStatements_;
  heldStatements_ = 0;
  heldBytes_ = 0;
}

void StdoutConsole::close() {
  if (const int error = outputClose_.close(); error != 0) {
    // The system refused what it had accepted of the last statement after all.
    breakState_.failed.store(true);
    fault_ = {outputErrorCode(error), lastPlace_, static_cast<std::uint16_t>(statementsGone_)};
  }
}

void StdoutConsole::noteRefusal(std::size_t accepted, int errorCode) {
  // The run ends with the failure's report and code: a break from here on
  // changes nothing.
  breakState_.failed.store(true);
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
