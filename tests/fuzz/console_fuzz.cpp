// libFuzzer target: the console's bookkeeping (buffered statements, partial and
// interrupted writes, the refused byte's statement, the breaks and the
// ending they bring) against a plain model of its rules.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tests/fuzz/console_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = symbols::support::checkConsoleCase(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    __builtin_trap();
  }
  return 0;
}
