#pragma once

#include <array>

#include "app/run_exercise.h"
#include "console/output/output_console.h"
#include "console/output/standard_output.h"

namespace symbols {

// Room for the longest run and the screen clearing before it, so that a
// console that buffers the whole run flushes it in one write.
struct RunStorage {
  std::array<char, kHomeAndErase.size() + kLongestRunBytes> bytes{};
  std::array<StatementEnd, kMostRunStatements> statements{};
};

}  // namespace symbols
