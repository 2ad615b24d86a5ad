// libFuzzer target: the console's bookkeeping (held statements, partial
// writes, the refused byte's statement, the break) against a plain model.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tests/fuzz/console_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = symbols::testing::checkConsoleCase(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    __builtin_trap();
  }
  return 0;
}
