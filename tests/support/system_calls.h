#pragma once

#include <cstddef>
#include <optional>

#include <sys/syscall.h>
#include <sys/types.h>

namespace symbols::support {

// Whether this process may look at the system call `pid` is in (it needs the
// right to trace it). Where it may not, the tests that wait for a state of the
// program skip, saying so.
bool systemCallsVisible(pid_t pid);

// Skips the current test where it cannot see which system call a thread of
// this process, or a child of it, waits in: under an emulator on a host whose
// numbering of the calls this build does not know, or where the system has no
// /proc/PID/task/TID/syscall to read. Return from the test after it when
// IsSkipped().
void skipUnlessThreadWaitsVisible();

// Skips the current test where it cannot see which system call a child
// process waits in: under an emulator, whose /proc shows its own calls and
// handlers, or without the right to look at a child's calls (fails it under
// CI). Call from a fixture's SetUp, or return from the test after it when
// IsSkipped().
void skipUnlessChildWaitsVisible();

// The calling thread's id, as the kernel names it among the process's tasks;
// 0 where the system has no such id to give.
pid_t currentThread();

// True once the process `pid`, or its thread `thread` where that is not 0,
// waits inside system call `call` (whose third argument is `size`, when given);
// false after `seconds` without.
bool waitUntilBlockedIn(long call, pid_t pid, pid_t thread, int seconds,
                        std::optional<std::size_t> size = {});

// The call poll() waits in, and the name strace gives it: poll where the
// system has it, else ppoll.
#ifdef SYS_poll
inline constexpr long kPollCall = SYS_poll;
inline constexpr const char* kPollCallName = "poll";
#else
inline constexpr long kPollCall = SYS_ppoll;
inline constexpr const char* kPollCallName = "ppoll";
#endif

// True once the process `pid` has waited inside system call `call`, has been
// woken from it (by a signal, say) and waits inside it again; false after
// `seconds` without.
bool waitUntilWokenAndWaitingAgain(long call, pid_t pid, int seconds);

// True once `pid` waits inside a write call (of `size` bytes, when given);
// false after `seconds` without.
bool waitUntilBlockedInWrite(pid_t pid, int seconds, std::optional<std::size_t> size = {});

// True once `signal`, sent to `pid`, is no longer pending there: the process
// has taken it (its handler has begun, or it was ignored); false after
// `seconds` without.
bool waitUntilTaken(pid_t pid, int signal, int seconds);

}  // namespace symbols::support
