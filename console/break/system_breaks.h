#pragma once

#include "console/break/breaks.h"

namespace symbols {

// The process's own breaks: SIGINT (Ctrl-C on a terminal) on POSIX, the
// console's Ctrl-C and Ctrl-Break events on Windows.
//
// From its construction on, a signal handler (POSIX) or a console control
// routine on a thread of the system's (Windows) records each break and
// nothing more; on Windows the routine also cancels a write of the run's
// thread that waits, until the run's thread has acknowledged the break. A
// break already ignored when the program started stays ignored, and is never
// counted. Make one, before the run.
class SystemBreaks final : public Breaks {
 public:
  SystemBreaks();

  int count() const override;
  void acknowledge(int seen) override;
  void discardTypedKeys() override;
  bool terminalShowedCaretC(OutputHandle output) const override;
  void startWakeUps() override;
  void stopWakeUps() override;
};

}  // namespace symbols
