#include "exercise/run_output.h"

namespace symbols {

bool RunOutput::check(StatementSite site) {
  return console_.finishStatement(static_cast<std::uint16_t>(site)) == 0;
}

std::optional<RunStop> RunOutput::finish() {
  if (console_.finishRun() == 0) {
    return std::nullopt;
  }
  const OutputFault fault = console_.fault();
  return RunStop{fault.errorCode, static_cast<StatementSite>(fault.place), fault.statementNumber};
}

}  // namespace symbols
