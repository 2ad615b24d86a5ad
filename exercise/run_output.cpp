#include "exercise/run_output.h"

namespace symbols {

bool RunOutput::check(StatementSite site) {
  ++statementCount_;
  const int error = console_.finishStatement();
  if (error == 0) {
    return true;
  }
  if (!stop_) {
    stop_ = RunStop{error, site, statementCount_};
  }
  return false;
}

}  // namespace symbols
