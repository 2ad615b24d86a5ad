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
// The breaks the run's thread has looked at: until it has seen one, the
// routine goes on cutting its writes short.
std::atomic<int> breaksSeen{0};
// The run's thread, in a handle through which its waiting write is cut short;
// null where none could be had.
std::atomic<HANDLE> runThread{nullptr};

// A write cut short just before the run's thread looked at the breaks, or
// just after, would wait on: the routine cuts it short every 10 ms until the
// run's thread has seen the break, for at most a second.
constexpr int kCutsAtMost = 100;
constexpr DWORD kBetweenCuts = 10;

}  // namespace

BOOL WINAPI onConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;  // closing the window, logging off: the system's own way
  }
  const int thisBreak = breaksCome.fetch_add(1) + 1;
  HANDLE thread = runThread.load();
  for (int cut = 0; thread != nullptr && cut < kCutsAtMost && breaksSeen.load() < thisBreak;
       ++cut) {
    CancelSynchronousIo(thread);
    Sleep(kBetweenCuts);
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

int SystemBreaks::count() {
  const int come = breaksCome.load();
  breaksSeen.store(come);
  return come;
}

bool SystemBreaks::prepareEnding(HANDLE /*output*/) {
  // Fails, changing nothing, where the standard input is no console.
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
  return false;  // the console shows nothing for the keys: the program writes ^C
}

}  // namespace symbols
