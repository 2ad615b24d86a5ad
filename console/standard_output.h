#pragma once

#include "console/output_handle.h"
#include "console/stdout_console.h"

namespace symbols {

// The console's set-up for `output`, decided by one look at it. A terminal
// takes one statement at a time, so the listing grows on the screen code by
// code, and is cleared with control sequences unless TERM is unset, empty or
// dumb; a Windows console is cleared with the console API, or with the
// sequences where it takes them. Anything else takes the whole run at once and
// has no screen to clear. `reportFallback` takes the failure reports that
// `output` refuses.
StdoutConsole::Setup consoleSetupFor(OutputHandle output, OutputHandle reportFallback);

// The set-up for this process: its standard output, with its standard error
// for the reports.
StdoutConsole::Setup standardOutputSetup();

}  // namespace symbols
