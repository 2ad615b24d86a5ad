#include "console/write_all.h"

namespace symbols {

WriteOutcome writeAll(OutputHandle output, std::string_view bytes, SystemWrite write,
                      const std::atomic<bool>* stop, WhenStuck whenStuck) noexcept {
  WriteOutcome outcome;
  while (outcome.accepted < bytes.size()) {
    if (stop != nullptr && stop->load()) {
      return outcome;  // the rest is left unwritten
    }
    int error = 0;
    const long written =
        write(output, bytes.data() + outcome.accepted, bytes.size() - outcome.accepted, error);
    if (written > 0) {
      outcome.accepted += static_cast<std::size_t>(written);
      continue;
    }
    // Nothing accepted and no reason given is a failure: retrying would spin.
    bool stuck = false;
    const int failure = afterFailedWrite(output, written == 0 ? kTookNothing : error, stuck);
    if (failure != 0) {
      outcome.error = failure;
      return outcome;
    }
    if (stuck && whenStuck == WhenStuck::Stop) {
      outcome.stopped = true;
      return outcome;
    }
  }
  return outcome;
}

}  // namespace symbols
