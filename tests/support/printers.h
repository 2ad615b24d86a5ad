#pragma once

#include <ostream>

#include "console/output/output_console.h"

namespace symbols {

// A hand-over's name, for test names, traces and messages.
inline const char* handOverName(HandOver handOver) {
  return handOver == HandOver::WholeRun ? "WholeRun" : "EachStatement";
}

inline void PrintTo(HandOver handOver, std::ostream* out) {
  *out << handOverName(handOver);
}

}  // namespace symbols
