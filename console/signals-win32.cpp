#include "console/signals.h"

#include <windows.h>

#include <atomic>

#include "console/break_control-win32.h"

namespace symbols {

namespace {

// The system runs the control routine on a thread of its own while the run
// goes on. The routine first stops the run's thread, so that the two never
// write at once, and reaches the break state through a lock-free atomic.
std::atomic<BreakState*> stateAtBreak{nullptr};
HANDLE runThread = nullptr;
DWORD runThreadId = 0;
std::atomic<bool> breaking{false};

void discardWaitingKeys() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode) != 0) {
    FlushConsoleInputBuffer(input);
  }
}

// At once, without the run-time library's exit work, which could wait for a
// lock the stopped thread holds; everything written is the system's.
[[noreturn]] void endProgram(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));  // not reached
}

// Stops the run's thread and waits until it has really stopped; false when it
// cannot be stopped. The routine's own thread is the run's when a test calls
// the routine directly: there is nothing to stop.
bool stopRunThread() {
  if (GetCurrentThreadId() == runThreadId) {
    return true;
  }
  if (runThread == nullptr || SuspendThread(runThread) == static_cast<DWORD>(-1)) {
    return false;
  }
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  GetThreadContext(runThread, &context);  // returns once the thread is stopped
  return true;
}

}  // namespace

BOOL WINAPI onConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;  // closing the window, logging off: the system's own way
  }
  if (breaking.exchange(true)) {
    // A second break while the first one's write is stuck ends the program at once.
    endProgram(kBreakExitStatus);
  }
  BreakState* state = stateAtBreak.load();
  if (state == nullptr || !stopRunThread()) {
    // The routine must not write beside a run that goes on.
    endProgram(kBreakExitStatus);
  }
  discardWaitingKeys();
  breakArrived(*state, false);
  // The run's thread has a write under way: it takes the ending up when its
  // write returns, with what the system took of it.
  if (GetCurrentThreadId() != runThreadId) {
    ResumeThread(runThread);
  }
  return TRUE;
}

void prepareSignals(BreakState& state) {
  state.endProgram = endProgram;
  stateAtBreak.store(&state);
  runThreadId = GetCurrentThreadId();
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &runThread,
                      THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0) == 0) {
    runThread = nullptr;  // a break then ends the program without writing
  }
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void ignoreBrokenPipes() {}

}  // namespace symbols
