#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace symbols::support {

// Where the system cannot tell a key typed on a terminal from a signal sent by
// another process (it has no SI_KERNEL), every break counts as typed: one sent
// to the program in the foreground of its echoing terminal is taken for a key
// the terminal showed, and the program leaves out ^C.
#ifdef SI_KERNEL
inline constexpr bool kSentBreaksCountAsTyped = false;
#else
inline constexpr bool kSentBreaksCountAsTyped = true;
#endif

// True under CI (CI=true), where a missing tool fails a test instead of
// skipping it.
bool underCi();

// True when `path`, the path the build's configuration found for a tool (such
// as SYMBOLS_TMUX), names one: the configuration leaves it empty for a tool it
// did not find.
bool toolFound(const char* path);

// Skips the current test, saying `why`, or fails it under CI. Call from a
// fixture's SetUp, or return from the test after it when IsSkipped().
void skipOrFailUnderCi(const std::string& why);

// Skips the current test where the system has no device `path`, as Linux's
// /dev/full (which refuses every byte with ENOSPC) is missing elsewhere. Call
// from a fixture's SetUp, or return from the test after it when IsSkipped().
void skipWithoutDevice(const char* path);

// The emulator the tests start the target's programs through (qemu-user for
// a cross-built suite), with its arguments; empty when they run natively.
const std::vector<std::string>& emulator();

// Skips the current test under an emulator, saying `why`: for what an emulator
// cannot show, such as the kernel's view of the program (its system calls,
// the signals it catches), or a debugger or tracer on the target. Call from a
// fixture's SetUp, or return from the test after it when IsSkipped().
void skipWhenEmulated(const std::string& why);

}  // namespace symbols::support
