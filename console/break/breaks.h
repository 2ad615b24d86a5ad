#pragma once

#include "console/output/output_handle.h"

namespace symbols {

// The breaks (Ctrl-C; on Windows Ctrl-C and Ctrl-Break) as the console meets
// them. Something outside the run's own line of work records each break as it
// comes, and does nothing more; the console looks at the count and acts on it
// on the run's own thread, as break_rules.h says.
class Breaks {
 public:
  virtual ~Breaks() = default;

  // How many breaks have come so far. Only answers.
  virtual int count() const = 0;

  // The run's thread has seen the first `seen` breaks and acts on them. On
  // Windows the control routine cancels the run's waiting writes until then.
  virtual void acknowledge(int seen) = 0;

  // Discards the keys typed ahead, where they are the program's.
  virtual void discardTypedKeys() = 0;

  // True when the terminal on `output` has already shown ^C for the first
  // break. Only answers.
  virtual bool terminalShowedCaretC(OutputHandle output) const = 0;

  // From here until stopWakeUps, a write that waits for room is interrupted
  // from time to time, so that a later break is seen however it falls.
  virtual void startWakeUps() = 0;
  virtual void stopWakeUps() = 0;
};

}  // namespace symbols
