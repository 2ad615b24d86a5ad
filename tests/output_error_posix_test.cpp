// Each error number a POSIX write can fail with, and the code it raises.
#include "console/output/output_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace symbols {
namespace {

struct ErrnoCase {
  const char* name;
  int errnoValue;
  int code;
};

void PrintTo(const ErrnoCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class OutputErrorCodeTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(OutputErrorCodeTest, EachCauseHasItsOwnCode) {
  EXPECT_EQ(outputErrorCode(GetParam().errnoValue), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OutputErrorCodeTest,
    ::testing::Values(ErrnoCase{"EBADF", EBADF, 105}, ErrnoCase{"ENOSPC", ENOSPC, 110},
                      ErrnoCase{"EDQUOT", EDQUOT, 110}, ErrnoCase{"EFBIG", EFBIG, 111},
                      ErrnoCase{"EIO", EIO, 112}, ErrnoCase{"EPIPE", EPIPE, 113},
                      ErrnoCase{"ECONNRESET", ECONNRESET, 113}, ErrnoCase{"EINVAL", EINVAL, 119},
                      // Linux numbers ENOBUFS 105: that must not pass for "not open".
                      ErrnoCase{"ENOBUFS", ENOBUFS, 119}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
