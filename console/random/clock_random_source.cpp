#include "console/random/clock_random_source.h"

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

std::uint64_t splitMix64(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15U;
  return mix(state);
}

}  // namespace symbols
