#include "console/clock_random_source.h"

namespace symbols {

namespace {

// A bijective 64-bit finaliser: neighbouring inputs give unrelated outputs.
std::uint64_t mix(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9U;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBU;
  return value ^ (value >> 31);
}

}  // namespace

std::uint64_t mixSeed(std::uint64_t timeOfDay, std::uint64_t processId) {
  // Equal times with different ids, and equal ids with different times, give
  // different seeds, as `mix` is one-to-one.
  return mix(mix(timeOfDay) ^ processId);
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
