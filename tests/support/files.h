#pragma once

#include <string>
#include <vector>

namespace symbols::support {

// A fresh directory in the system's temporary folder, removed with everything
// in it at the end.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A fuzzer's kept input: where it lies and its bytes.
struct FuzzInput {
  std::string path;
  std::string bytes;
};

// Every input kept for the fuzzer `target` (such as "console"): its seeds in
// tests/fuzz/TARGET-corpus/ and the inputs that ever found a fault in
// tests/fuzz/TARGET-regressions/.
std::vector<FuzzInput> fuzzInputs(const std::string& target);

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

}  // namespace symbols::support
