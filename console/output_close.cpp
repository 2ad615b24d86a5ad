#include "console/output_close.h"

#include "console/signals.h"

namespace symbols {

int OutputClose::close() {
  if (close_ == nullptr) {
    return 0;
  }
  closed_.store(true);
  return close_(output_);
}

void OutputClose::report(std::string_view line) {
  // The program ends with the failure's code, never by a reader gone away.
  ignoreBrokenPipes();
  // A failed close may have left the descriptor open, or its number to a file
  // opened since: either way it is no longer the run's output.
  if (!closed_.load() && writeAll(output_, line, write_).error == 0) {
    return;
  }
  (void)writeAll(reportFallback_, line, write_);  // nowhere left to tell of it here
}

}  // namespace symbols
