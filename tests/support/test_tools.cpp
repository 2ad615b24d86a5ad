/*
 * Decides from the environment and the build's settings whether a test can run here, and skips or
 * fails it when it cannot.
 */
#include "tests/support/test_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace symbols::support {

bool underCi() {
  const char* ci = std::getenv("CI");
  // Only the exact value counts: CI=1 is not CI here.
  return ci != nullptr && std::string_view(ci) == "true";
}

bool toolFound(const char* path) {
  return path != nullptr && *path != '\0';
}

const std::vector<std::string>& emulator() {
  static const std::vector<std::string> command = [] {
    std::vector<std::string> words;
    for (const char* word : {SYMBOLS_EMULATOR}) {
      // Empty words are dropped, so a lone "" leaves the list empty, which means a native run.
      if (*word != '\0') {
        words.emplace_back(word);
      }
    }
    return words;
  }();
  return command;
}

void skipWhenEmulated(const std::string& why) {
  if (!emulator().empty()) {
    GTEST_SKIP() << "under the emulator " << emulator().front() << ": " << why;
  }
}

void skipWithoutDevice(const char* path) {
  std::error_code error;
  // With an error code, exists does not throw: a failed lookup gives false and skips too.
  if (!std::filesystem::exists(path, error)) {
    GTEST_SKIP() << "this system has no " << path;
  }
}

void skipOrFailUnderCi(const std::string& why) {
  if (underCi()) {
    FAIL() << "CI must be able to run this test: " << why;
  }
  GTEST_SKIP() << why;
}

}  // namespace symbols::support
