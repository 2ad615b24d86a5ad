#pragma once

namespace symbols {

// Makes Ctrl-Break (SIGINT) end the program the console's way: waiting keys
// discarded, "^C" and a line end written, exit status 255. A SIGINT that was
// already ignored when the program started stays ignored.
void installBreakHandler();

}  // namespace symbols
