#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.h"

namespace symbols {

// The console over a file descriptor, normally the standard output. Each output
// statement is collected in a fixed buffer and handed over in one write when it
// ends, so a terminal shows the listing grow statement by statement.
class StdoutConsole final : public Console {
 public:
  // `reportFallbackFd` takes a failure report that `outputFd` refuses.
  // `screenCanClear` says whether `outputFd` is a terminal that takes control sequences.
  StdoutConsole(int outputFd, int reportFallbackFd, bool screenCanClear);

  void clearScreen() override;
  void writeText(std::string_view text) override;
  void writeInteger(int value) override;
  void writeChar(char character) override;
  void endLine() override;
  [[nodiscard]] int finishStatement() override;
  void reportFailure(std::string_view line) override;

 private:
  void append(std::string_view bytes);
  void handOver();

  int outputFd_;
  int reportFallbackFd_;
  bool screenCanClear_;
  int pendingError_ = 0;
  // The longest statement of a run is a fixed 80-character line and its line end.
  std::array<char, 128> buffer_{};
  std::size_t buffered_ = 0;
};

// True when `fd` is a terminal that understands control sequences: the screen
// of a pipe, a file or a dumb terminal cannot be cleared.
bool screenCanClear(int fd);

}  // namespace symbols
