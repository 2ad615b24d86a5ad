#include "app/run_exercise.h"
#include "app/run_storage.h"
#include "console/clock_random_source.h"
#include "console/signals.h"
#include "console/standard_output.h"
#include "console/stdout_console.h"

// The program takes no arguments and reads no input; of the environment only
// TERM, to know whether the terminal's screen can be cleared.
int main() {
  static symbols::RunStorage storage;
  symbols::StdoutConsole console(symbols::standardOutputSetup(), storage.bytes, storage.statements,
                                 storage.breakState);
  symbols::prepareSignals(storage.breakState);
  symbols::ClockRandomSource random;
  return symbols::runExercise(console, random);
}
