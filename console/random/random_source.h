#pragma once

#include <cstdint>

namespace symbols {

class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // Seeds the source, once, before the first draw: from the time of day and,
  // where the source has it, from what tells apart runs started at the same
  // instant (the program's own adds the kernel's random bytes for the
  // process, or the process id where the kernel gives none).
  virtual void seedFromClock() = 0;
  // An integer from 0 to n - 1, every value equally likely; n is at least 1.
  virtual std::int16_t random(std::int16_t n) = 0;
};

}  // namespace symbols
