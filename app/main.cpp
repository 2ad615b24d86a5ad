#include "app/run_exercise.h"
#include "app/run_storage.h"
#include "console/break/system_breaks.h"
#include "console/output/output_console.h"
#include "console/output/standard_output.h"
#include "console/random/clock_random_source.h"
#include "exercise/run_output.h"

// The program takes no arguments and reads no input; of the environment only
// TERM, to know whether the terminal's screen can be cleared.
int main() {
  static symbols::RunStorage storage;  // static: zero at start at no cost, and off the stack
  symbols::SystemBreaks breaks;
  symbols::OutputConsole console(symbols::standardOutputSetup(), storage.bytes, storage.statements,
                                 &breaks);
  symbols::RunOutput output(console);
  symbols::ClockRandomSource random;
  return symbols::runExercise(output, random);
}
