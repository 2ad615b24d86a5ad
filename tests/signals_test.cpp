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
#include "tests/support/files.h"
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

// Three statements, then the end of the run, which hands over what is held.
void endARun(Console& console) {
  for (const char* text : {"\r\n", "66 ", "81 "}) {
    console.writeText(text);
    (void)console.finishStatement(3);
  }
  (void)console.finishRun();
}

// The write call on which the break comes, inside it, before the system takes
// anything; that call then takes one byte. 0: no write brings a break.
int breakOnWriteCall = 0;

long breakInsideAWrite(int output, const char* bytes, std::size_t size, int& error) noexcept {
  if (--breakOnWriteCall == 0) {
    ::raise(SIGINT);
    size = 1;
  }
  return systemWrite(output, bytes, size, error);
}

struct BreakCase {
  const char* name;
  HandOver handOver;
  std::size_t bytes;       // the console's storage
  std::size_t statements;  // and its end marks
  void (*write)(Console&);
  int breakOnWriteCall;  // 0: the break comes after `write`
  bool closeAtTheEnd;    // the console closes its output after a complete run
  std::string expected;  // what the output holds after the break
};

void PrintTo(const BreakCase& breakCase, std::ostream* out) {
  *out << breakCase.name;
}

struct BreakOutcome {
  std::string written;
  std::string input;  // the standard input file afterwards
  int waitStatus = 0;
};

// In a child whose standard input is a file open for writing too: the console
// is in the middle of a run, or at its end, when the break comes.
BreakOutcome breakDuring(const BreakCase& breakCase) {
  testing::TemporaryDirectory directory;
  const std::string input = directory.file("input");
  testing::writeFile(input, "keep");
  int pipeFds[2];
  EXPECT_TRUE(testing::openPipe(pipeFds));
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open(input.c_str(), O_RDWR), STDIN_FILENO);
    std::signal(SIGINT, SIG_DFL);  // as a program started in the foreground has it
    static RunStorage storage;
    breakOnWriteCall = breakCase.breakOnWriteCall;
    StdoutConsole console({pipeFds[1], pipeFds[1], breakCase.handOver, ScreenClearing::None,
                           breakInsideAWrite, breakCase.closeAtTheEnd ? systemClose : nullptr},
                          std::span(storage.bytes).first(breakCase.bytes),
                          std::span(storage.statements).first(breakCase.statements),
                          storage.breakState);
    prepareSignals(storage.breakState);
    breakCase.write(console);
    ::raise(SIGINT);
    ::_exit(1);  // not reached: the break ends the program
  }
  ::close(pipeFds[1]);
  BreakOutcome outcome;
  outcome.written = testing::readToEnd(pipeFds[0]);
  ::close(pipeFds[0]);
  ::waitpid(child, &outcome.waitStatus, 0);
  outcome.input = testing::readFile(input);
  return outcome;
}

class BreakHandlerTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakHandlerTest, EveryEndedStatementReachesTheOutputOnceThenCaretC) {
  const BreakOutcome outcome = breakDuring(GetParam());
  EXPECT_EQ(outcome.written, GetParam().expected);
  EXPECT_EQ(outcome.input, "keep") << "the standard input is not written to";
  ASSERT_TRUE(WIFEXITED(outcome.waitStatus));
  EXPECT_EQ(WEXITSTATUS(outcome.waitStatus), 255);
}

const std::string kHeldThenCaretC = std::string(testing::kEndedPartOfTheRun) + "^C\r\n";

INSTANTIATE_TEST_SUITE_P(
    Moments, BreakHandlerTest,
    ::testing::Values(BreakCase{"WhileTheRunIsHeld", HandOver::WholeRun, 1548, 499,
                                testing::holdPartOfARun, 0, false, kHeldThenCaretC},
                      BreakCase{"AfterEachStatementWasHandedOver", HandOver::EachStatement, 1548,
                                499, testing::holdPartOfARun, 0, false, kHeldThenCaretC},
                      BreakCase{"WhileHeldAgainAfterAHandOver", HandOver::WholeRun, 8, 2,
                                holdAgainAfterAHandOver, 0, false, "abcd^C\r\n"},
                      // The writer takes the break up with what the system took, and
                      // writes the rest of the run before ^C.
                      BreakCase{"InsideTheWriteOfTheHeldRun", HandOver::WholeRun, 1548, 499,
                                endARun, 1, false, "\r\n66 81 ^C\r\n"},
                      // A terminal shows the break after what it took of the statement:
                      // the statement's rest is dropped.
                      BreakCase{"InsideAStatementsWriteToATerminal", HandOver::EachStatement, 1548,
                                499, endARun, 2, false, "\r\n6^C\r\n"},
                      // Once the run is over and its output closed, nothing more is written.
                      BreakCase{"AfterTheOutputWasClosed", HandOver::WholeRun, 1548, 499, endARun,
                                0, true, "\r\n66 81 "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
