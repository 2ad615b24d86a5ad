#include "console/output/write_all.h"

namespace symbols {

WriteOutcome writeAll(OutputHandle output, std::string_view bytes, SystemWrite write,
                      Breaks* breaks, BreakRule rule) noexcept {
  if (breaks == nullptr) {
    rule = BreakRule::None;
  }
  WriteOutcome outcome;
  while (outcome.accepted < bytes.size()) {
    int error = 0;
    const long written =
        write(output, bytes.data() + outcome.accepted, bytes.size() - outcome.accepted, error);
    FailedWrite failed;
    if (written > 0) {
      outcome.accepted += static_cast<std::size_t>(written);
    } else {
      // Nothing accepted and no reason given is a failure: retrying would spin.
      failed = afterFailedWrite(output, written == 0 ? kTookNothing : error);
      if (failed.error != 0) {
        outcome.error = failed.error;
        return outcome;
      }
    }
    if (rule == BreakRule::None) {
      continue;
    }
    // Looked at after every call, the last one too: on Windows that tells the
    // control routine that the break has been seen.
    const int breaksCome = breaks->count();
    const bool shortOfAll = failed.cutShort || outcome.accepted < bytes.size();
    if (rule == BreakRule::First ? breaksCome > 0 && shortOfAll
                                 : breaksCome > 1 && failed.cutShort && failed.stuck) {
      outcome.stopped = true;
      return outcome;
    }
  }
  return outcome;
}

}  // namespace symbols
