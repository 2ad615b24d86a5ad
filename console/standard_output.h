#pragma once

#include "console/output_handle.h"
#include "console/stdout_console.h"

namespace symbols {

// One statement at a time on a terminal, so the listing grows on the screen
// code by code; the whole run at once anywhere else.
HandOver handOverFor(OutputHandle output);

// True when `output` is a screen that takes control sequences: the screen of
// a pipe, a file or a dumb terminal cannot be cleared.
bool screenCanClear(OutputHandle output);

// The console's set-up for this process: the standard output, with the
// standard error for the failure reports it refuses.
StdoutConsole::Setup standardOutputSetup();

}  // namespace symbols
