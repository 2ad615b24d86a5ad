#pragma once

#include <cstdint>

#include "console/random_source.h"

namespace symbols {

// What a seed is made of: the time of day, and what tells apart programs
// started at the same instant, in one process namespace or in many.
struct SeedSources {
  std::uint64_t timeOfDay = 0;  // nanoseconds on POSIX, 100-nanosecond steps on Windows
  std::uint64_t processId = 0;
  // Random bytes the kernel gives each process at its start (Linux), which
  // differ even between processes that have the same id in their own
  // namespaces; 0 where there are none.
  std::uint64_t kernelRandom = 0;
};

// This process's seed sources, read now.
SeedSources readSeedSources();

// The seed for `sources`. Each source goes through a mixing function whose
// every output bit depends on every input bit, so that no difference in one
// source can be undone by a difference in another.
std::uint64_t mixSeed(const SeedSources& sources);

class ClockRandomSource final : public RandomSource {
 public:
  // `read` gives the seed sources; a test puts its own in.
  explicit ClockRandomSource(SeedSources (*read)() = readSeedSources) : read_(read) {}

  void seedFromClock() override { seed(mixSeed(read_())); }
  void seed(std::uint64_t value) { state_ = value; }
  std::int16_t random(std::int16_t n) override;

 private:
  std::uint64_t next();

  SeedSources (*read_)();
  std::uint64_t state_ = 0;  // seeded once, before the first draw
};

}  // namespace symbols
