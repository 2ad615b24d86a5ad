#pragma once

#include <ostream>

#include "console/stdout_console.h"

namespace symbols {

// Test names and messages show a hand-over by its name.
inline void PrintTo(HandOver handOver, std::ostream* out) {
  *out << (handOver == HandOver::WholeRun ? "WholeRun" : "EachStatement");
}

}  // namespace symbols
