#pragma once

#include <cstddef>

#include "app/run_exercise.h"
#include "app/run_storage.h"
#include "console/break/breaks.h"
#include "console/output/output_console.h"
#include "console/random/random_source.h"
#include "exercise/run_output.h"

namespace symbols::support {

// The sizes of the program's storage, for tests that give a console less.
inline constexpr std::size_t kProgramStorageBytes = RunStorage{}.bytes.size();
inline constexpr std::size_t kProgramStorageStatements = RunStorage{}.statements.size();

// The real console with the program's own storage, as main() sets it up, over
// whatever output `setup` names.
struct ProgramConsole {
  explicit ProgramConsole(const OutputConsole::Setup& setup, Breaks* breaks = nullptr)
      : console(setup, storage.bytes, storage.statements, breaks) {}

  RunStorage storage;
  OutputConsole console;
};

// The whole run over `console`, as main() drives it.
inline int runExerciseOn(Console& console, RandomSource& random) {
  RunOutput output(console);
  return runExercise(output, random);
}

}  // namespace symbols::support
