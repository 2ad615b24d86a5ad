#pragma once

#include <string_view>

#include "console/break/breaks.h"
#include "console/output/write_all.h"

namespace symbols {

// What a break does to the program's output, all of it here.
//
// The first break ends the run: at the next statement's end, or at once where
// it interrupts a flush, or finds it partly written, whose rest then stays
// unwritten. The ending follows: what the run's ended statements still have
// unwritten, ^C and a line end (the line end alone where the terminal has shown
// ^C), and the program ends with kBreakExitStatus. The ending goes on through
// later breaks while it makes progress; a later break while it waits for room
// ends the program at once. A failure report is finished through breaks while
// it makes progress; a break that comes while it waits for room abandons it,
// and the program ends with the failure's status. Once the system has refused a byte
// of the run, a break changes nothing else.

inline constexpr std::string_view kBreakEnding = "^C\r\n";
inline constexpr int kBreakExitStatus = 255;

// What a write is for, which decides what a break does to it.
enum class WritePurpose {
  RunText,        // the run's statements
  Ending,         // the ending after the first break
  FailureReport,  // the report of a failed run
};

// At a statement's end, and once the run's last flush is written: true when
// a break has come, which ends the run there. `breaks` may be null: none come.
bool breakEndsRun(Breaks* breaks);

// Watches a write made for `purpose`, and ends it when the breaks say so.
class BreakWatch final : public WriteWatcher {
 public:
  BreakWatch(Breaks* breaks, WritePurpose purpose);

  bool endsWrite(const WriteCall& call) override;

 private:
  Breaks* breaks_;
  WritePurpose purpose_;
  int breaksBefore_;  // the breaks that had come when the write began
};

// The ending's text after the run's, as the terminal showed the first break.
std::string_view breakEnding(bool terminalShowedCaretC);

}  // namespace symbols
