#pragma once

#include "console/output_handle.h"
#include "console/stdout_console.h"

namespace symbols {

// One statement at a time on a terminal, so the listing grows on the screen
// code by code; the whole run at once anywhere else.
HandOver handOverFor(OutputHandle output);

// How the screen of `output` is cleared: a terminal that is not dumb takes
// control sequences, a Windows console the console API (or the sequences,
// where it takes them); a pipe or a file has no screen.
ScreenClearing screenClearingFor(OutputHandle output);

// The console's set-up for this process: the standard output, with the
// standard error for the failure reports it refuses.
StdoutConsole::Setup standardOutputSetup();

}  // namespace symbols
