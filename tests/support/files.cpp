/*
 * Gives tests a directory of their own, whole-file reading and writing, and the fuzzers' kept
 * inputs, which fuzzInputs loads through readFile.
 */
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace symbols::support {

TemporaryDirectory::TemporaryDirectory() {
  std::random_device entropy;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // create_directory gives false for a name already taken, so another number is tried, up to 100
  // times. path_ stays empty until one succeeds, which also ends the loop.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path candidate = base / ("symbols-test-" + std::to_string(entropy()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.string();
    }
  }
  if (path_.empty()) {
    ADD_FAILURE() << "no temporary directory";
  }
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // The error code overload does not throw on a file system error, which matters in a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<FuzzInput> fuzzInputs(const std::string& target) {
  std::vector<FuzzInput> inputs;
  for (const char* kind : {"-corpus", "-regressions"}) {
    const std::filesystem::path folder =
        std::filesystem::path(SYMBOLS_FUZZ_INPUTS) / (target + kind);
    // This iterator throws when the folder cannot be opened, so both folders must exist for each
    // target.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      inputs.push_back({entry.path().string(), readFile(entry.path().string())});
    }
  }
  return inputs;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream file(path, std::ios::binary);
  file << contents;
  EXPECT_TRUE(file.good()) << path;
}

}  // namespace symbols::support
