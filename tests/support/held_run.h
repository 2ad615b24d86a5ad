#pragma once

#include <string_view>

#include "console/output/console.h"

namespace symbols::support {

// Writes what a console holds in the middle of a run, as a break may find it:
// three ended statements and the first byte of a fourth.
void holdPartOfARun(Console& console);

// What a break must hand over of it: the ended statements, not the open one.
inline constexpr std::string_view kEndedPartOfTheRun = "\r\n66 81 ";

}  // namespace symbols::support
