#pragma once

#include <ostream>

#include "console/output/output_console.h"

namespace symbols {

// A flush policy's name, for test names, traces and messages.
inline const char* flushPolicyName(FlushPolicy flush) {
  return flush == FlushPolicy::WholeRun ? "WholeRun" : "EachStatement";
}

inline void PrintTo(FlushPolicy flush, std::ostream* out) {
  *out << flushPolicyName(flush);
}

// How a run's output ended, in a word, for traces and messages.
inline const char* outputEndName(OutputEnd end) {
  switch (end) {
    case OutputEnd::Complete:
      return "complete";
    case OutputEnd::Failed:
      return "failed";
    case OutputEnd::Interrupted:
      return "interrupted";
  }
  return "?";
}

inline void PrintTo(OutputEnd end, std::ostream* out) {
  *out << outputEndName(end);
}

}  // namespace symbols
