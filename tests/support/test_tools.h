#pragma once

#include <string>
#include <vector>

namespace symbols::support {

// True under CI (CI=true), where a missing tool fails a test instead of
// skipping it.
bool underCi();

// The path of a tool found when the build was configured, such as
// SYMBOLS_TMUX; empty when it was not found.
bool toolFound(const char* path);

// Skips the current test, saying `why`, or fails it under CI. Call from a
// fixture's SetUp, or return from the test after it when IsSkipped().
void skipOrFailUnderCi(const std::string& why);

// Skips the current test where the system has no device `path`, as Linux's
// /dev/full (which refuses every byte with ENOSPC) is missing elsewhere; call
// as skipWhenEmulated.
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
