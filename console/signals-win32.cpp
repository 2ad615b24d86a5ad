#include "console/signals.h"

#include <windows.h>

#include <atomic>
#include <string_view>

#include "console/break_control-win32.h"
#include "console/write_all.h"

namespace symbols {

namespace {

constexpr UINT kBreakExitStatus = 255;

// The system runs the control routine on a thread of its own while the run
// goes on, so it reaches the held text through lock-free atomics, and first
// suspends the run's thread so that the two never write at once.
std::atomic<const HeldText*> heldAtBreak{nullptr};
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

}  // namespace

BOOL WINAPI onConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;  // closing the window, logging off: the system's own way
  }
  if (breaking.exchange(true)) {
    // A second break while the first one's write is stuck ends the program at once.
    TerminateProcess(GetCurrentProcess(), kBreakExitStatus);
    return TRUE;
  }
  if (runThread != nullptr && GetCurrentThreadId() != runThreadId &&
      SuspendThread(runThread) != static_cast<DWORD>(-1)) {
    // Asking for the context waits until the thread has really stopped.
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(runThread, &context);
  }
  discardWaitingKeys();
  const HeldText* held = heldAtBreak.load(std::memory_order_acquire);
  HANDLE output = held != nullptr ? held->output : GetStdHandle(STD_OUTPUT_HANDLE);
  if (held != nullptr) {
    handOverAtBreak(*held);
  }
  (void)writeAll(output, std::string_view("^C\r\n"));
  // At once, without the run-time library's exit work, which could wait for
  // a lock the suspended thread holds; everything written is the system's.
  TerminateProcess(GetCurrentProcess(), kBreakExitStatus);
  return TRUE;
}

void prepareSignals(const HeldText& held) {
  heldAtBreak.store(&held, std::memory_order_release);
  runThreadId = GetCurrentThreadId();
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &runThread,
                  THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

}  // namespace symbols
