#include "console/clock_random_source.h"

#include <windows.h>

namespace symbols {

void ClockRandomSource::seedFromClock() {
  // The time of day in 100-nanosecond steps, to well under a microsecond.
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  seed(mixSeed(ticks, GetCurrentProcessId()));
}

}  // namespace symbols
