#include "tests/support/system_calls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_tools.h"

namespace symbols::support {

using namespace std::chrono_literals;

namespace {

std::string syscallFileOf(pid_t pid, pid_t thread) {
  std::string path = "/proc/" + std::to_string(pid);
  if (thread != 0) {
    path += "/task/" + std::to_string(thread);
  }
  return path + "/syscall";
}

// How often the process has given up the processor to wait, as for a call
// that waits; -1 where the system does not tell.
long voluntarySwitches(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  const std::string_view label = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with(label)) {
      return std::stol(line.substr(label.size()));
    }
  }
  return -1;
}

// The number /proc shows for the target's system call `call`, or -1 where it
// is not known. Under an emulator it shows the host's calls: qemu-user makes
// the target's write a host write and its poll a host ppoll, numbered as the
// host numbers them.
long callAsShown(long call) {
  if (emulator().empty()) {
    return call;
  }
#ifdef SYMBOLS_HOST_X86_64
  constexpr long kHostWrite = 1;
  constexpr long kHostPpoll = 271;
  if (call == SYS_write) {
    return kHostWrite;
  }
  if (call == kPollCall) {
    return kHostPpoll;
  }
#endif
  return -1;
}

}  // namespace

pid_t currentThread() {
#ifdef SYS_gettid
  return static_cast<pid_t>(::syscall(SYS_gettid));
#else
  return 0;
#endif
}

void skipUnlessThreadWaitsVisible() {
  if (callAsShown(SYS_write) < 0) {
    skipWhenEmulated(
        "/proc/PID/task/TID/syscall shows the host's system calls, in a numbering this build does "
        "not know, so a blocked write cannot be waited for");
    return;
  }
  if (currentThread() == 0 || !systemCallsVisible(::getpid())) {
    GTEST_SKIP() << "this system does not show where a thread waits (/proc/PID/task/TID/syscall)";
  }
}

void skipUnlessChildWaitsVisible() {
  skipWhenEmulated(
      "/proc/PID/syscall and SigCgt show the emulator's own system calls and handlers, so the "
      "program's waiting call and its taken break cannot be waited for");
  if (::testing::Test::IsSkipped()) {
    return;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  const bool visible = systemCallsVisible(child);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  if (!visible) {
    skipOrFailUnderCi(
        "no right to look at a child's system calls: its waiting call cannot be waited for");
  }
}

bool systemCallsVisible(pid_t pid) {
  std::ifstream file(syscallFileOf(pid, 0));
  std::string call;
  return static_cast<bool>(file >> call);
}

bool waitUntilBlockedIn(long call, pid_t pid, pid_t thread, int seconds,
                        std::optional<std::size_t> size) {
  const std::string syscallFile = syscallFileOf(pid, thread);
  const long shown = callAsShown(call);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // The call's number, then its arguments in hexadecimal: for a write the
    // descriptor, the buffer and the size.
    std::ifstream file(syscallFile);
    long number = -1;
    std::string fd;
    std::string buffer;
    std::string count;
    // std::stoul gives 32 bits on 32-bit processors, as wide as a size a program there writes.
    if (file >> number >> fd >> buffer >> count && number == shown && shown >= 0 &&
        (!size || std::stoul(count, nullptr, 16) == *size)) {
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

bool waitUntilTaken(pid_t pid, int signal, int seconds) {
  const std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
  const unsigned long long bit = 1ULL << (signal - 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // Pending for the thread (SigPnd) or for the whole process (ShdPnd).
    std::ifstream file(statusFile);
    int pendingLines = 0;
    bool pending = false;
    for (std::string line; std::getline(file, line);) {
      if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
        ++pendingLines;
        pending = pending || (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
      }
    }
    if (pendingLines == 2 && !pending) {
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

bool waitUntilWokenAndWaitingAgain(long call, pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  if (!waitUntilBlockedIn(call, pid, 0, seconds)) {
    return false;
  }
  // While it waits the count stands still: a higher one, with the process
  // waiting again, means it was woken in between.
  const long waited = voluntarySwitches(pid);
  while (waited >= 0 && std::chrono::steady_clock::now() < deadline) {
    if (voluntarySwitches(pid) > waited && waitUntilBlockedIn(call, pid, 0, 1)) {
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

bool waitUntilBlockedInWrite(pid_t pid, int seconds, std::optional<std::size_t> size) {
  return waitUntilBlockedIn(SYS_write, pid, 0, seconds, size);
}

}  // namespace symbols::support
