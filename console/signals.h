#pragma once

#include "console/held_text.h"

namespace symbols {

// Sets up, before the run, how the program meets a break and a file size limit.
//
// Ctrl-Break (SIGINT, Ctrl-C on a terminal) ends the program the console's
// way: waiting keys discarded, the statements `held` still holds handed over,
// "^C" and a line end written, exit status 255. A break that was already
// ignored when the program started stays ignored.
//
// A file size limit makes the write fail with its own error code (SIGXFSZ
// ignored), so that the run ends with a failure report instead of a signal.
void prepareSignals(const HeldText& held);

}  // namespace symbols
