// The break handler's own path, taken in a child process that holds a run.
#include "console/signals.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <span>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/run_storage.h"
#include "console/stdout_console.h"
#include "tests/support/descriptors.h"
#include "tests/support/held_run.h"

namespace symbols {
namespace {

// Ended statements a, b, c and d and an open e, in storage for two end marks:
// the third statement's end hands over what is held, and d is held again.
void holdAgainAfterAHandOver(Console& console) {
  for (const char* text : {"a", "b", "c", "d"}) {
    console.writeText(text);
    (void)console.finishStatement(1);
  }
  console.writeText("e");
}

struct BreakCase {
  const char* name;
  HandOver handOver;
  std::size_t bytes;       // the console's storage
  std::size_t statements;  // and its end marks
  void (*write)(Console&);
  std::string expected;  // what the output holds after the break
};

void PrintTo(const BreakCase& breakCase, std::ostream* out) {
  *out << breakCase.name;
}

struct BreakOutcome {
  std::string written;
  int waitStatus = 0;
};

// In a child: the console is in the middle of a run when the break comes.
BreakOutcome breakDuring(const BreakCase& breakCase) {
  int pipeFds[2];
  EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGINT, SIG_DFL);  // as a program started in the foreground has it
    static RunStorage storage;
    StdoutConsole console({pipeFds[1], pipeFds[1], breakCase.handOver, ScreenClearing::None},
                          std::span(storage.bytes).first(breakCase.bytes),
                          std::span(storage.statements).first(breakCase.statements));
    prepareSignals(console.heldText());
    breakCase.write(console);
    ::raise(SIGINT);
    ::_exit(1);  // not reached: the break ends the program
  }
  ::close(pipeFds[1]);
  BreakOutcome outcome;
  outcome.written = testing::readToEnd(pipeFds[0]);
  ::close(pipeFds[0]);
  ::waitpid(child, &outcome.waitStatus, 0);
  return outcome;
}

class BreakHandlerTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakHandlerTest, EveryEndedStatementReachesTheOutputOnceThenCaretC) {
  const BreakOutcome outcome = breakDuring(GetParam());
  EXPECT_EQ(outcome.written, GetParam().expected);
  ASSERT_TRUE(WIFEXITED(outcome.waitStatus));
  EXPECT_EQ(WEXITSTATUS(outcome.waitStatus), 255);
}

const std::string kHeldThenCaretC = std::string(testing::kEndedPartOfTheRun) + "^C\r\n";

INSTANTIATE_TEST_SUITE_P(
    Moments, BreakHandlerTest,
    ::testing::Values(BreakCase{"WhileTheRunIsHeld", HandOver::WholeRun, 1548, 499,
                                testing::holdPartOfARun, kHeldThenCaretC},
                      BreakCase{"AfterEachStatementWasHandedOver", HandOver::EachStatement, 1548,
                                499, testing::holdPartOfARun, kHeldThenCaretC},
                      BreakCase{"WhileHeldAgainAfterAHandOver", HandOver::WholeRun, 8, 2,
                                holdAgainAfterAHandOver, "abcd^C\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
