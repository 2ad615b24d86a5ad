#pragma once

#include <cstdint>

#include "console/random_source.h"

namespace symbols {

class ClockRandomSource final : public RandomSource {
 public:
  // Seeds from the time of day in nanoseconds (microseconds at the least),
  // mixed with the process id, so that runs started one right after the other
  // differ, and so do runs started in the same nanosecond.
  void seedFromClock() override;
  void seed(std::uint64_t value) { state_ = value; }
  std::int16_t random(std::int16_t n) override;

 private:
  std::uint64_t next();

  std::uint64_t state_ = 0;  // seeded once, before the first draw
};

// The seed for a time of day and a process id. Each goes through a mixing
// function whose every output bit depends on every input bit, so that no
// difference in one can be undone by a difference in the other.
std::uint64_t mixSeed(std::uint64_t timeOfDay, std::uint64_t processId);

}  // namespace symbols
