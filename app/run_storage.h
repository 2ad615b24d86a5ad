#pragma once

#include <array>
#include <type_traits>

#include "app/run_exercise.h"
#include "console/break_state.h"
#include "console/stdout_console.h"

namespace symbols {

// Room for the longest run and the screen clearing before it, so that a
// console that holds the whole run hands it over in one write, and the state
// a break reads. The program keeps it in static storage: it is never torn
// down, so a break as late as the program's exit still finds it whole.
struct RunStorage {
  std::array<char, kHomeAndErase.size() + kLongestRunBytes> bytes{};
  std::array<StatementEnd, kMostRunStatements> statements{};
  BreakState breakState;
};

static_assert(std::is_trivially_destructible_v<RunStorage>);

}  // namespace symbols
