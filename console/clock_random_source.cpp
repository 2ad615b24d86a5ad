#include "console/clock_random_source.h"

#include <limits>

namespace symbols {

namespace {

// A bijective 64-bit finaliser: neighbouring inputs give unrelated outputs.
std::uint64_t mix(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9U;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBU;
  return value ^ (value >> 31);
}

}  // namespace

std::uint64_t mixSeed(const SeedSources& sources) {
  // For any two of the sources held equal, different values of the third give
  // different seeds, as `mix` is one-to-one; and the last mixing spreads a
  // difference in any of them over the whole seed.
  return mix(mix(mix(sources.timeOfDay) ^ sources.processId) ^ sources.kernelRandom);
}

// SplitMix64: a counter stepped by an odd constant through the finaliser,
// which is one-to-one, so the 2^64 outputs of a period are each met once.
std::uint64_t ClockRandomSource::next() {
  state_ += 0x9E3779B97F4A7C15U;
  return mix(state_);
}

std::int16_t ClockRandomSource::random(std::int16_t n) {
  // Values at and above the last whole multiple of n are drawn again, so every
  // remainder is equally likely: no modulo bias.
  const auto range = static_cast<std::uint64_t>(n);
  const std::uint64_t limit =
      std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % range;
  std::uint64_t value = next();
  while (value >= limit) {
    value = next();
  }
  return static_cast<std::int16_t>(value % range);
}

}  // namespace symbols
