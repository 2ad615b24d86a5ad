#pragma once

#include <windows.h>

namespace symbols {

// The console control routine that prepareSignals installs: on Ctrl-C and
// Ctrl-Break it discards waiting keys, hands over the statements still held,
// writes "^C" and a line end and ends the program with exit status 255. Named
// here so that a test can take its path without a console to send the event.
BOOL WINAPI onConsoleControl(DWORD event);

}  // namespace symbols
