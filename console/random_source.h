#pragma once

#include <cstdint>

namespace symbols {

class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // Seeds the source from the time of day; called once, before the first draw.
  virtual void seedFromClock() = 0;
  // An integer from 0 to n - 1, every value equally likely; n is at least 1.
  virtual std::int16_t random(std::int16_t n) = 0;
};

}  // namespace symbols
