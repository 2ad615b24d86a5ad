#include "console/clock_random_source.h"

#include <ctime>

namespace symbols {

void ClockRandomSource::seedFromClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  seed(static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
       static_cast<std::uint64_t>(now.tv_nsec));
}

void ClockRandomSource::seed(std::uint64_t value) {
  engine_.seed(value);
}

std::int16_t ClockRandomSource::random(std::int16_t n) {
  // The distribution rejects the engine's surplus values, so there is no modulo bias.
  std::uniform_int_distribution<int> draw(0, n - 1);
  return static_cast<std::int16_t>(draw(engine_));
}

}  // namespace symbols
