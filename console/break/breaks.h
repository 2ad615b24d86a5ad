#pragma once

#include <string_view>

#include "console/output/output_handle.h"

namespace symbols {

// What a break writes after the run's text, and the status it ends with.
inline constexpr std::string_view kBreakEnding = "^C\r\n";
inline constexpr int kBreakExitStatus = 255;

// The breaks (Ctrl-C; on Windows Ctrl-C and Ctrl-Break) as the console meets
// them. Something outside the run's own line of work records each break as it
// comes, and does nothing more; the console looks at the count at every
// statement and after every write a break may have cut short, and ends the run
// itself at the first break it sees.
class Breaks {
 public:
  virtual ~Breaks() = default;

  // How many breaks have come so far.
  virtual int count() = 0;

  // Makes ready to end the run on a break, its ending about to be written to
  // `output`: discards the keys typed ahead where they are the program's, and
  // sees to it that a write of the ending that waits for room is cut short
  // from time to time, so that a later break is seen however it falls. True
  // when the terminal has already shown ^C for the break.
  virtual bool prepareEnding(OutputHandle output) = 0;
};

}  // namespace symbols
