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
// The thread that writes the break's ending: a later break cuts short a write
// of it that is stuck (CancelSynchronousIo), as a signal does on POSIX.
std::atomic<HANDLE> endingThread{nullptr};

// Fails, changing nothing, where the standard input is no console.
void discardWaitingKeys() {
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

// At once, without the run-time library's exit work, which could wait for a
// lock the stopped thread holds; everything written is the system's.
[[noreturn]] void endProgram(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));  // not reached
}

// Stops the run's thread and waits until it has really stopped; false when it
// cannot be stopped. The system calls the routine on a thread of its own.
bool stopRunThread() {
  if (runThread == nullptr || SuspendThread(runThread) == static_cast<DWORD>(-1)) {
    return false;
  }
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  // Returns once the thread is stopped. SuspendThread alone may return while
  // the thread still runs for a moment: too short a moment for any test to
  // see, here or under wine.
  GetThreadContext(runThread, &context);
  return true;
}

// This thread, in a handle another thread may cancel its write through; null
// where there is none.
HANDLE currentThread() {
  HANDLE own = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &own,
                      THREAD_TERMINATE, FALSE, 0) == 0) {
    return nullptr;
  }
  return own;
}

}  // namespace

BOOL WINAPI onConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;  // closing the window, logging off: the system's own way
  }
  BreakState* state = stateAtBreak.load();  // set before the routine is
  if (!claimBreak(*state)) {
    // The run has failed, or an earlier break is ending the program. A write
    // of that ending stuck waiting is cut short, and the ending then ends the
    // program at once; one that is going on is left to finish.
    if (HANDLE writer = endingThread.load(); writer != nullptr) {
      CancelSynchronousIo(writer);
    }
    return TRUE;
  }
  if (!stopRunThread()) {
    // The routine must not write beside a run that goes on.
    endProgram(kBreakExitStatus);
  }
  discardWaitingKeys();
  if (!state->writing.load()) {
    endingThread.store(currentThread());
  }
  breakArrived(*state, false);
  // Returned: the run's thread has a write under way. It takes the ending up
  // when that write returns, with what the system accepted of it; a write stuck
  // waiting is cut short, as a signal cuts it short on POSIX.
  endingThread.store(runThread);
  // Seen only in how many breaks a run stuck in its write needs, which no
  // test can tell under wine 8 without racing the run's thread into its wait.
  CancelSynchronousIo(runThread);
  ResumeThread(runThread);
  return TRUE;
}

void prepareSignals(BreakState& state) {
  state.endProgram = endProgram;
  stateAtBreak.store(&state);
  // Without a handle to the run's thread a break ends the program without
  // writing.
  HANDLE thread = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread,
                      THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_TERMINATE, FALSE,
                      0) != 0) {
    runThread = thread;
  }
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void ignoreBrokenPipes() {}

}  // namespace symbols
