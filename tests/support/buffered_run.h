#pragma once

#include <string_view>

#include "console/output/console.h"

namespace symbols::support {

// Writes into `console` the part of a run a break may find buffered: three
// ended statements and the first byte of a fourth.
void bufferPartOfARun(Console& console);

// What a break must flush of it: the ended statements, not the open one.
inline constexpr std::string_view kEndedPartOfTheRun = "\r\n66 81 ";

}  // namespace symbols::support
