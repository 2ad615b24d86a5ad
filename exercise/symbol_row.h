#pragma once

#include <cstddef>

#include "exercise/run_output.h"
#include "exercise/run_state.h"

namespace symbols {

// Every row symbol is followed by a space.
inline constexpr std::size_t kRowSymbolBytes = 2;

// Turns code table positions 1 to lastPosition into the symbol row: each
// character's code is the low 8 bits of the stored code.
void buildSymbolRow(RunState& state);

// Writes the row, each symbol followed by a space, one output statement a
// position and no line end. False when an output check failed.
[[nodiscard]] bool printSymbolRow(const RunState& state, RunOutput& output);

}  // namespace symbols
