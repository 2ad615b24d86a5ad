#pragma once

#include <cstdint>
#include <limits>

#include "console/random/random_source.h"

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

// The seed for `sources`. With any two of them held equal, different values of
// the third give different seeds, and a difference in any of them spreads over
// the whole seed.
std::uint64_t mixSeed(const SeedSources& sources);

// SplitMix64: `state` stepped by an odd constant, through a one-to-one
// finaliser, so the 2^64 outputs of a period are each met once. Returns the
// next output.
std::uint64_t splitMix64(std::uint64_t& state);

// A value from 0 to n - 1 (n at least 1) made from the engine's outputs, each
// `next()` one more: those at and above the last whole multiple of n are drawn
// again, so that every remainder is equally likely, with no modulo bias.
template <typename Next>
std::int16_t drawBelow(std::int16_t n, Next&& next) {
  const auto range = static_cast<std::uint64_t>(n);
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t limit = kMost - kMost % range;
  std::uint64_t value = next();
  while (value >= limit) {
    value = next();
  }
  return static_cast<std::int16_t>(value % range);
}

// The program's random source: SplitMix64, seeded once from the time of day
// and the kernel's random bytes for the process, or the process id where the
// kernel gives no such bytes.
class ClockRandomSource final : public RandomSource {
 public:
  // `read` gives the seed sources; a test puts its own in.
  explicit ClockRandomSource(SeedSources (*read)() = readSeedSources) : read_(read) {}

  void seedFromClock() override { seed(mixSeed(read_())); }
  void seed(std::uint64_t value) { state_ = value; }
  std::int16_t random(std::int16_t n) override {
    return drawBelow(n, [this] { return splitMix64(state_); });
  }

 private:
  SeedSources (*read_)();
  std::uint64_t state_ = 0;  // seeded once, before the first draw
};

}  // namespace symbols
