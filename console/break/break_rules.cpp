#include "console/break/break_rules.h"

#include "console/output/console.h"

namespace symbols {

namespace {

// The breaks come so far, now seen.
int seeBreaks(Breaks& breaks) {
  const int come = breaks.count();
  breaks.acknowledge(come);
  return come;
}

}  // namespace

bool breakEndsRun(Breaks* breaks) {
  return breaks != nullptr && seeBreaks(*breaks) > 0;
}

BreakWatch::BreakWatch(Breaks* breaks, WritePurpose purpose)
    : breaks_(breaks), purpose_(purpose), breaksBefore_(breaks != nullptr ? breaks->count() : 0) {}

bool BreakWatch::endsWrite(const WriteCall& call) {
  if (breaks_ == nullptr) {
    return false;
  }
  // Looked at after every call, the last one too, so that on Windows the
  // control routine learns that the break has been seen.
  const int come = seeBreaks(*breaks_);
  switch (purpose_) {
    case WritePurpose::RunText:
      return come > 0 && call.left > 0;
    case WritePurpose::Ending:
      return come > 1 && call.interrupted && call.noRoom;
    case WritePurpose::FailureReport:
      return come > breaksBefore_ && call.noRoom;
  }
  return false;
}

std::string_view breakEnding(bool terminalShowedCaretC) {
  return terminalShowedCaretC ? kLineEnd : kBreakEnding;
}

}  // namespace symbols
