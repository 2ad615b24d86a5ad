#pragma once

#include <string>

namespace symbols::testing {

// True under CI (CI=true), where a missing tool fails a test instead of
// skipping it.
bool underCi();

// The path of a tool found when the build was configured, such as
// SYMBOLS_TMUX; empty when it was not found.
bool toolFound(const char* path);

// Skips the current test, saying `why`, or fails it under CI. Call from a
// fixture's SetUp, or return from the test after it when IsSkipped().
void skipOrFailUnderCi(const std::string& why);

}  // namespace symbols::testing
