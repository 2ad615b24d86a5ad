#include "console/break/system_breaks.h"

#include <windows.h>

#include <atomic>

#include "console/break/console_control-win32.h"

namespace symbols {

namespace {

// The system calls the control routine on a thread of its own, beside the
// run's: what the two share is lock-free atomics.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> breaksCome{0};
// The breaks the run's thread has acknowledged: until it has seen one, the
// routine goes on cancelling its writes.
std::atomic<int> breaksSeen{0};
// The run's thread, in a handle through which its waiting write is cancelled;
// null where none could be had.
std::atomic<HANDLE> runThread{nullptr};

// A cancel that comes just before the run's thread begins a write, or just
// after it looked at the breaks, is lost and the write would wait on: the
// routine cancels again after each pause until the run's thread has seen the
// break. The pause lets the run's thread reach its next look; the number of
// cancels is a safety bound, a second in all, for a run's thread that never
// looks again.
constexpr DWORD kPauseBetweenCancels = 10;
constexpr int kMostCancels = 100;

}  // namespace

BOOL WINAPI onConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;  // closing the window, logging off: the system's own way
  }
  const int thisBreak = breaksCome.fetch_add(1) + 1;
  HANDLE thread = runThread.load();
  for (int cancel = 0; thread != nullptr && cancel < kMostCancels && breaksSeen.load() < thisBreak;
       ++cancel) {
    CancelSynchronousIo(thread);
    Sleep(kPauseBetweenCancels);
  }
  return TRUE;
}

SystemBreaks::SystemBreaks() {
  HANDLE thread = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread,
                      THREAD_TERMINATE, FALSE, 0) != 0) {
    runThread.store(thread);
  }
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

int SystemBreaks::count() const {
  return breaksCome.load();
}

void SystemBreaks::acknowledge(int seen) {
  breaksSeen.store(seen);
}

void SystemBreaks::discardTypedKeys() {
  // Fails, changing nothing, where the standard input is no console.
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

bool SystemBreaks::terminalShowedCaretC(HANDLE /*output*/) const {
  return false;  // the console shows nothing for the keys: the program writes ^C
}

void SystemBreaks::startWakeUps() {
  // Nothing to start: the control routine cancels a waiting write itself.
}

void SystemBreaks::stopWakeUps() {}

}  // namespace symbols
