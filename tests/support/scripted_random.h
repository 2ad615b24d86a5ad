#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/random/random_source.h"
#include "tests/support/event_log.h"

namespace symbols::support {

// Gives the scripted draws in order and records the range asked for each.
// A draw outside its range fails the test. The first draw past the end of the
// script fails it too; as the code under test is built without exceptions,
// the run goes on to its end, with draws past the script that go round every
// value of their range (0, 1, 2, ... modulo n), so that no loop that draws
// until it gets another value can go on for ever.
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
  int pastTheScript_ = 0;
  int seedCount_ = 0;
  std::vector<std::int16_t> ranges_;
};

}  // namespace symbols::support
