#include <unistd.h>

#include "app/run_exercise.h"
#include "console/break_handler.h"
#include "console/clock_random_source.h"
#include "console/stdout_console.h"

// The program takes no arguments and reads no environment of its own.
int main() {
  symbols::installBreakHandler();
  symbols::StdoutConsole console(STDOUT_FILENO, STDERR_FILENO,
                                 symbols::screenCanClear(STDOUT_FILENO));
  symbols::ClockRandomSource random;
  return symbols::runExercise(console, random);
}
