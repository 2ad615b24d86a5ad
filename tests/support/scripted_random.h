#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/random/random_source.h"
#include "tests/support/event_log.h"

namespace symbols::testing {

// Thrown for a draw past the end of the script; the test fails with it.
class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Gives the scripted draws in order and records the range asked for each.
// A draw outside its range fails the test; one past the end of the script
// throws ScriptExhausted, which ends the test as failed.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<std::int16_t> draws, EventLog* log = nullptr)
      : draws_(std::move(draws)), log_(log) {}

  void seedFromClock() override;
  std::int16_t random(std::int16_t n) override;

  // The n of every random(n) call so far.
  const std::vector<std::int16_t>& ranges() const { return ranges_; }
  std::size_t used() const { return next_; }
  std::size_t remaining() const { return draws_.size() - next_; }
  int seedCount() const { return seedCount_; }

 private:
  std::vector<std::int16_t> draws_;
  EventLog* log_;
  std::size_t next_ = 0;
  int seedCount_ = 0;
  std::vector<std::int16_t> ranges_;
};

}  // namespace symbols::testing
