#pragma once

#include "console/break/breaks.h"

namespace symbols {

// The process's own breaks: SIGINT (Ctrl-C on a terminal) on POSIX, the
// console's Ctrl-C and Ctrl-Break events on Windows.
//
// From its construction on, a signal handler (POSIX) or a console control
// routine on a thread of the system's (Windows) records each break and
// nothing more; on Windows the routine also cuts short a write of the run's
// thread that waits, so that the run's thread sees the break. A break already
// ignored when the program started stays ignored, and is never counted.
// Make one, before the run.
class SystemBreaks final : public Breaks {
 public:
  SystemBreaks();

  int count() override;
  bool prepareEnding(OutputHandle output) override;
};

}  // namespace symbols
