#pragma once

#include <cstdint>
#include <random>

#include "console/random_source.h"

namespace symbols {

class ClockRandomSource final : public RandomSource {
 public:
  // Seeds from the clock's nanoseconds, so that runs started one right after
  // the other still differ.
  void seedFromClock() override;
  void seed(std::uint64_t value);
  std::int16_t random(std::int16_t n) override;

 private:
  std::mt19937_64 engine_;
};

}  // namespace symbols
