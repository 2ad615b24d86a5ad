#pragma once

#include <windows.h>

namespace symbols {

// The console control routine that SystemBreaks installs. On Ctrl-C and
// Ctrl-Break it counts the break and cancels the run's thread's write that
// waits (CancelSynchronousIo), until the run's thread has seen the break; it never writes. Other
// events it leaves to the system. Named here so that a test can call it
// without a console to send the event.
BOOL WINAPI onConsoleControl(DWORD event);

}  // namespace symbols
