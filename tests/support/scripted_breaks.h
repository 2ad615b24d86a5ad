#pragma once

#include "console/break/breaks.h"
#include "console/output/output_handle.h"

namespace symbols::support {

// Breaks as a test scripts them: a count the test, or the fake system it
// drives, sets at the moment of its choosing, and a record of what the
// console asked of them.
class ScriptedBreaks final : public Breaks {
 public:
  int count() const override { return come; }
  void acknowledge(int seen) override { acknowledged = seen; }
  void discardTypedKeys() override { ++discards; }
  bool terminalShowedCaretC(OutputHandle output) const override {
    askedFor = output;
    return caretCShown;
  }
  void startWakeUps() override {
    ++wakeUpsStarted;
    wakingUp = true;
  }
  void stopWakeUps() override { wakingUp = false; }

  int come = 0;              // the breaks come so far
  bool caretCShown = false;  // what the terminal is said to have shown

  int acknowledged = 0;             // the count the console last said it had seen
  int discards = 0;                 // how often the typed keys were discarded
  mutable OutputHandle askedFor{};  // the output the ^C question named
  int wakeUpsStarted = 0;
  bool wakingUp = false;  // between startWakeUps and stopWakeUps
};

}  // namespace symbols::support
