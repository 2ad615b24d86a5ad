/*
 * Stands in for the random source with numbers fixed by the test, noting seeds and draws in the
 * shared log when there is one.
 */
#include "tests/support/scripted_random.h"

#include <gtest/gtest.h>

namespace symbols::support {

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
    // Still zero only at the first extra draw, so the failure is reported once.
    if (pastTheScript_ == 0) {
      ADD_FAILURE() << "draw " << next_ + 1 << " asked for, but the script holds " << draws_.size();
    }
    return static_cast<std::int16_t>(pastTheScript_++ % n);
  }
  const std::int16_t draw = draws_[next_++];
  // A draw out of range is still returned after the failure.
  if (draw < 0 || draw >= n) {
    ADD_FAILURE() << "scripted draw " << draw << " is outside random(" << n << ")";
  }
  return draw;
}

}  // namespace symbols::support
