#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace symbols::testing {

// Drives the console over a run the input describes, through seams for the
// write and the break: statement texts and lengths, storage of any small size,
// writes that take part of what they are given or are interrupted, a refusal
// or a write that takes nothing at a chosen byte, and a break before a
// statement ends, inside a write, or after the run. Compares what reached the
// output, the report's place and number, and the status with a plain model.
// Empty when they agree; else what differs.
std::string checkConsoleCase(const std::uint8_t* data, std::size_t size);

}  // namespace symbols::testing
