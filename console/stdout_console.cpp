#include "console/stdout_console.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "console/output_error.h"
#include "console/write_all.h"

namespace symbols {

namespace {
constexpr std::string_view kHomeAndErase = "\x1b[H\x1b[2J";
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

StdoutConsole::StdoutConsole(int outputFd, int reportFallbackFd, bool screenCanClear)
    : outputFd_(outputFd), reportFallbackFd_(reportFallbackFd), screenCanClear_(screenCanClear) {}

void StdoutConsole::clearScreen() {
  // Held back and handed over with the first statement: one write fewer per run.
  if (screenCanClear_) {
    append(kHomeAndErase);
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

int StdoutConsole::finishStatement() {
  handOver();
  return pendingError_;
}

void StdoutConsole::reportFailure(std::string_view line) {
  if (writeAll(outputFd_, line) != 0) {
    (void)writeAll(reportFallbackFd_, line);  // nowhere left to tell of a failure here
  }
}

void StdoutConsole::append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (buffered_ == buffer_.size()) {
      handOver();  // a text longer than the buffer goes out in pieces
    }
    const std::size_t taken = std::min(bytes.size(), buffer_.size() - buffered_);
    std::memcpy(buffer_.data() + buffered_, bytes.data(), taken);
    buffered_ += taken;
    bytes.remove_prefix(taken);
  }
}

void StdoutConsole::handOver() {
  // After a failure nothing more is offered: what the system accepted is the
  // run's output, and the bytes it refused are not sent again.
  if (pendingError_ == 0 && buffered_ > 0) {
    if (const int error = writeAll(outputFd_, std::string_view(buffer_.data(), buffered_));
        error != 0) {
      pendingError_ = outputErrorCode(error);
    }
  }
  buffered_ = 0;
}

bool screenCanClear(int fd) {
  if (::isatty(fd) == 0) {
    return false;
  }
  const char* terminal = std::getenv("TERM");
  return terminal != nullptr && *terminal != '\0' && std::string_view(terminal) != "dumb";
}

}  // namespace symbols
