#include "console/random/clock_random_source.h"

#include <windows.h>

namespace symbols {

SeedSources readSeedSources() {
  // The time of day in 100-nanosecond steps, to well under a microsecond.
  // Process ids are unique on the whole machine.
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return {ticks, GetCurrentProcessId(), 0};
}

}  // namespace symbols
