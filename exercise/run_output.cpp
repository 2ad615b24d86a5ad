#include "exercise/run_output.h"

namespace symbols {

bool RunOutput::check(StatementPlace place) {
  return console_.finishStatement(static_cast<std::uint16_t>(place)) == 0;
}

std::optional<OutputFault> RunOutput::finish() {
  if (console_.finishRun() == 0) {
    return std::nullopt;
  }
  return console_.fault();
}

}  // namespace symbols
