#pragma once

#include "console/break_state.h"

namespace symbols {

// Sets up, before the run, how the program meets a break and a file size limit.
//
// Ctrl-Break (SIGINT, Ctrl-C on a terminal) ends the program the console's
// way (breakArrived): waiting keys discarded where they are the program's,
// the ended statements `state` still holds handed over, "^C" and a line end
// written, exit status 255. A break that was already ignored when the program
// started stays ignored. `state` must outlive every break.
//
// A file size limit makes the write fail with its own error code (SIGXFSZ
// ignored), so that the run ends with a failure report instead of a signal.
void prepareSignals(BreakState& state);

// From here on a reader that went away is a write error, never the end of the
// program by a signal (SIGPIPE ignored); Windows has no such signal. The
// output's close calls it before a failure report (OutputClose).
void ignoreBrokenPipes();

}  // namespace symbols
