// The cross-built Windows program run under wine as a real process, through a
// pipe, into a file, into a full device and with its standard output closed.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/run_text.h"

namespace symbols {
namespace {

using support::ChildResult;
using support::ChildSetup;

// Takes the output by value and moves it into the setup, so a caller can pass a temporary or a
// copy of a test parameter; fields not set here keep their defaults.
ChildSetup underWine(ChildSetup::Output output) {
  ChildSetup setup;
  setup.launcher = {SYMBOLS_WINE_LAUNCHER};
  setup.output = std::move(output);
  return setup;
}

// The checks are non-fatal: a bad text reports its problem, its size and a stray escape byte
// together, and the calling test goes on.
void expectWholeRun(const std::string& text) {
  const support::RunTextCheck check = support::checkRunText(text);
  EXPECT_EQ(check.problem, "");
  EXPECT_TRUE(check.complete) << "an incomplete run: " << text.size() << " bytes";
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no screen to clear off a console";
}

TEST(WineProgramTest, ThroughAPipeAWholeRunWithNothingOnTheStandardError) {
  for (int run = 0; run < 3; ++run) {
    const ChildResult result = support::runSymbols(underWine(ChildSetup::Output::pipe()));
    EXPECT_EQ(result.exitCode(), 0);
    EXPECT_EQ(result.err, "");
    expectWholeRun(result.out);
  }
}

TEST(WineProgramTest, IntoAFileAWholeRun) {
  support::TemporaryDirectory directory;
  const ChildResult result =
      support::runSymbols(underWine(ChildSetup::Output::file(directory.file("out"))));
  // The run's text went to the file, so it is read back from there and not from result.out.
  EXPECT_EQ(result.exitCode(), 0);
  EXPECT_EQ(result.err, "");
  expectWholeRun(support::readFile(directory.file("out")));
}

// One code serves both checks: 110 must appear in the report and be the exit status, which on
// POSIX holds only 0 to 255.
struct FaultCase {
  const char* name;
  ChildSetup::Output output;
  int code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase; without it a failure would print the struct's raw bytes.
void PrintTo(const FaultCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class WineFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WineFaultTest, TheFirstStatementFailsWithOneReportOnTheStandardError) {
  const FaultCase& fault = GetParam();
  const ChildResult result = support::runSymbols(underWine(fault.output));
  // The whole stream is compared, so a second report, or a message from the launcher, fails the
  // test too.
  EXPECT_EQ(result.err, "Runtime error " + std::to_string(fault.code) + " at 0001:0001.\r\n");
  EXPECT_EQ(result.exitCode(), fault.code);
}

// /dev/full opens normally and fails each write with ENOSPC, unlike the closed output. The names
// become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Outputs, WineFaultTest,
                         ::testing::Values(FaultCase{"FullDevice",
                                                     ChildSetup::Output::file("/dev/full"), 110},
                                           FaultCase{"Closed", ChildSetup::Output::closed(), 105}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
