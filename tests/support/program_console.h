#pragma once

#include <cstddef>

#include "app/run_storage.h"
#include "console/stdout_console.h"

namespace symbols::testing {

// The sizes of the program's storage, for tests that give a console less.
inline constexpr std::size_t kProgramStorageBytes = RunStorage{}.bytes.size();
inline constexpr std::size_t kProgramStorageStatements = RunStorage{}.statements.size();

// The real console with the program's own storage, as main() sets it up, over
// whatever output `setup` names.
struct ProgramConsole {
  explicit ProgramConsole(const StdoutConsole::Setup& setup)
      : console(setup, storage.bytes, storage.statements, storage.breakState) {}

  RunStorage storage;
  StdoutConsole console;
};

}  // namespace symbols::testing
