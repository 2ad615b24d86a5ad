#include "tests/support/scripted_random.h"

#include <gtest/gtest.h>

namespace symbols::testing {

void ScriptedRandom::seedFromClock() {
  ++seedCount_;
  if (log_ != nullptr) {
    log_->emplace_back("seed");
  }
}

std::int16_t ScriptedRandom::random(std::int16_t n) {
  ranges_.push_back(n);
  if (log_ != nullptr) {
    log_->emplace_back("draw");
  }
  if (next_ == draws_.size()) {
    // Any value given here could make the generator draw for ever: the test ends now.
    throw ScriptExhausted("draw " + std::to_string(next_ + 1) +
                          " asked for, but the script holds " + std::to_string(draws_.size()));
  }
  const std::int16_t draw = draws_[next_++];
  if (draw < 0 || draw >= n) {
    ADD_FAILURE() << "scripted draw " << draw << " is outside random(" << n << ")";
  }
  return draw;
}

}  // namespace symbols::testing
