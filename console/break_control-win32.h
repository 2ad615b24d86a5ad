#pragma once

#include <windows.h>

namespace symbols {

// The console control routine that prepareSignals installs. On Ctrl-C and
// Ctrl-Break it stops the run's thread and discards waiting keys; then it
// hands over the statements still held, writes "^C" and a line end and ends
// the program with exit status 255, or, with the run's write under way,
// returns and leaves that ending to the run's thread once its write returns.
// Where the run's thread cannot be stopped, and on a second break, it ends the
// program at once. Other events it leaves to the system. Named here so that a
// test can call it without a console to send the event.
BOOL WINAPI onConsoleControl(DWORD event);

}  // namespace symbols
