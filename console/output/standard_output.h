#pragma once

#include <string_view>

#include "console/output/output_console.h"
#include "console/output/output_handle.h"

namespace symbols {

// The bytes that home the cursor and blank a terminal's screen.
inline constexpr std::string_view kHomeAndErase = "\x1b[H\x1b[2J";

// The console's set-up for `output`, decided by one look at it. A terminal
// takes one statement at a time, so the listing grows on the screen code by
// code, and is cleared with control sequences unless TERM is unset, empty or
// dumb; a Windows console is cleared with the sequences where it takes them,
// and with the console API otherwise. Anything else takes the whole run at
// once and has no screen to clear. `reportFallback` takes the failure reports
// that `output` refuses. Every set-up closes the output at the end of the run.
OutputConsole::Setup consoleSetupFor(OutputHandle output, OutputHandle reportFallback);

// The set-up for this process: its standard output, with its standard error
// for the reports. From here on a file size limit is a write error.
OutputConsole::Setup standardOutputSetup();

}  // namespace symbols
