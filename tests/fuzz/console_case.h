#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace symbols::support {

// Drives the console over a run the input describes, through a scripted
// system and scripted breaks: statements of text, characters, line ends and
// integers, a cleared screen ahead of them, storage of any small size; write
// calls that write part of what they are given, are interrupted by a signal
// with or without room in the output, would block with room or without (a
// signal then interrupts the wait), or fail from a chosen byte on; a close
// that fails; breaks raised before a statement ends, inside a chosen write
// call, one more inside another, or in the close. Compares what reached the
// output, the write calls, how the output ended, the report's place and
// number, where the run stopped, the close and the ending's start with
// a plain model of the console's rules. Empty when they agree; else what
// differs, and the case in words.
std::string checkConsoleCase(const std::uint8_t* data, std::size_t size);

}  // namespace symbols::support
