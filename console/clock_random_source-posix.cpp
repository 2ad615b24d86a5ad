/*
 * Seeds the generator from the wall clock and the process id.
 */
#include "console/clock_random_source.h"

#include <ctime>

#include <unistd.h>

namespace symbols {

void ClockRandomSource::seedFromClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Widened before multiplying, so a 32-bit time_t cannot overflow: 2 s and 5 ns give 2000000005.
  const std::uint64_t nanoseconds = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
                                    static_cast<std::uint64_t>(now.tv_nsec);
  seed(mixSeed(nanoseconds, static_cast<std::uint64_t>(::getpid())));
}

}  // namespace symbols
