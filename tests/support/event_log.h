#pragma once

#include <string>
#include <vector>

namespace symbols::support {

// The order in which a run used its console and random source, as seen by the
// test doubles that share it: "clear", "seed", "draw", "statement", "report".
using EventLog = std::vector<std::string>;

}  // namespace symbols::support
