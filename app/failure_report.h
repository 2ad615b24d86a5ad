#pragma once

#include <array>
#include <string_view>

#include "console/output/console.h"

namespace symbols {

// "Runtime error CCC at SSSS:NNNN." and a line end: CCC the error code's low
// 8 bits in three decimal digits, SSSS the statement that failed and NNNN how
// many statements the run had made, both in upper-case hexadecimal.
class FailureReport {
 public:
  explicit FailureReport(const OutputFault& fault);

  std::string_view text() const { return std::string_view(text_.data(), text_.size()); }

 private:
  std::array<char, 33> text_{};
};

// The exit status after a failed run: the error code's low 8 bits.
int failureExitStatus(const OutputFault& fault);

}  // namespace symbols
