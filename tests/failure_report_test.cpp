/*
 * Builds faults from a table and checks both the report line and the exit status each one gives,
 * against values spelled out in full.
 */
#include "app/failure_report.h"

#include "exercise/run_output.h"

#include <gtest/gtest.h>

namespace symbols {
namespace {

struct ReportCase {
  // Becomes the test's suffix, so it must be unique and hold only letters, digits and underscores.
  const char* name;
  int errorCode;
  StatementPlace place;
  std::uint16_t statementNumber;
  const char* text;
  int exitStatus;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReportCase.
void PrintTo(const ReportCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class FailureReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(FailureReportTest, HasThreeDecimalDigitsAndUpperCaseHexadecimalPlace) {
  const ReportCase& reportCase = GetParam();
  const OutputFault fault{reportCase.errorCode, static_cast<std::uint16_t>(reportCase.place),
                          reportCase.statementNumber};
  EXPECT_EQ(FailureReport(fault).text(), reportCase.text);
  EXPECT_EQ(failureExitStatus(fault), reportCase.exitStatus);
}

// In the last case 0x1F3 is 499, whose low eight bits, 0xF3, give 243 in both text and status.
INSTANTIATE_TEST_SUITE_P(
    Codes, FailureReportTest,
    ::testing::Values(ReportCase{"LeadingZeros", 2, StatementPlace::ListedCode, 0x1B,
                                 "Runtime error 002 at 0003:001B.\r\n", 2},
                      ReportCase{"HighestNumber", 105, StatementPlace::Verdict, 0xFFFF,
                                 "Runtime error 105 at 000B:FFFF.\r\n", 105},
                      ReportCase{"LowEightBitsOfTheCode", 0x1F3, StatementPlace::RowSymbol, 0xABCD,
                                 "Runtime error 243 at 0007:ABCD.\r\n", 243}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
