#include "tests/support/test_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace symbols::testing {

bool underCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

bool toolFound(const char* path) {
  return path != nullptr && *path != '\0';
}

void skipOrFailUnderCi(const std::string& why) {
  if (underCi()) {
    FAIL() << "CI must be able to run this test: " << why;
  }
  GTEST_SKIP() << why;
}

}  // namespace symbols::testing
