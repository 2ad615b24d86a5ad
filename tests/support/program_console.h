#pragma once

#include "app/run_storage.h"
#include "console/stdout_console.h"

namespace symbols::testing {

// The real console with the program's own storage, as main() sets it up, over
// whatever output `setup` names.
struct ProgramConsole {
  explicit ProgramConsole(const StdoutConsole::Setup& setup)
      : console(setup, storage.bytes, storage.statements, storage.breakState) {}

  RunStorage storage;
  StdoutConsole console;
};

}  // namespace symbols::testing
