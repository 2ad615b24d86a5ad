// The break handler's own path, taken in a child process that holds a run.
#include "console/break/system_breaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <span>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/run_storage.h"
#include "console/output/output_console.h"
#include "tests/support/descriptors.h"
#include "tests/support/files.h"
#include "tests/support/held_run.h"
#include "tests/support/program_console.h"
#include "tests/support/system_calls.h"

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
// The write call on which a second break comes, and what that call then
// takes: 0, nothing: it was stuck on a pipe the break finds full.
int secondBreakOnWriteCall = 0;
std::size_t secondCallTakes = 0;

// Fills the pipe `output` to the last byte with '~', so that a write to it
// waits for room.
void fillPipe(int output) {
  const int flags = ::fcntl(output, F_GETFL);
  ::fcntl(output, F_SETFL, flags | O_NONBLOCK);
  const std::string filler(4096, '~');
  while (::write(output, filler.data(), filler.size()) > 0) {
  }
  while (::write(output, filler.data(), 1) > 0) {
  }
  ::fcntl(output, F_SETFL, flags);
}

long breakInsideAWrite(int output, const char* bytes, std::size_t size, int& error) noexcept {
  if (--breakOnWriteCall == 0) {
    ::raise(SIGINT);
    size = 1;
  }
  if (--secondBreakOnWriteCall == 0) {
    ::raise(SIGINT);
    if (secondCallTakes == 0) {
      fillPipe(output);
      error = EINTR;
      return -1;
    }
    size = std::min(size, secondCallTakes);
  }
  return systemWrite(output, bytes, size, error);
}

struct BreakCase {
  const char* name;
  HandOver handOver;
  std::size_t bytes;       // the console's storage
  std::size_t statements;  // and its end marks
  void (*write)(Console&);
  int breakOnWriteCall;            // 0: the break comes after `write`
  bool closeAtTheEnd;              // the console closes its output after a complete run
  std::string expected;            // what the output holds after the break
  int secondBreakOnWriteCall = 0;  // 0: no second break
  std::size_t secondCallTakes = 0;
};

void PrintTo(const BreakCase& breakCase, std::ostream* out) {
  *out << breakCase.name;
}

struct BreakOutcome {
  std::string written;
  std::string input;  // the standard input file afterwards
  int waitStatus = 0;
};

// The wait status of `child` once it has ended; a child still running after
// `seconds` is killed.
int waitForEnd(pid_t child, int seconds) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the child did not end";
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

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
    secondBreakOnWriteCall = breakCase.secondBreakOnWriteCall;
    secondCallTakes = breakCase.secondCallTakes;
    OutputConsole console({pipeFds[1], pipeFds[1], breakCase.handOver, ScreenClearing::None,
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
  if (breakCase.secondBreakOnWriteCall != 0 && breakCase.secondCallTakes == 0) {
    // The pipe stays full until the child has ended: it must end without
    // waiting for room. One that waits is killed after ten seconds.
    outcome.waitStatus = waitForEnd(child, 10);
    outcome.written = testing::readToEnd(pipeFds[0]);
  } else {
    outcome.written = testing::readToEnd(pipeFds[0]);
    ::waitpid(child, &outcome.waitStatus, 0);
  }
  ::close(pipeFds[0]);
  outcome.input = testing::readFile(input);
  return outcome;
}

class BreakHandlerTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakHandlerTest, EveryEndedStatementReachesTheOutputOnceThenCaretC) {
  const BreakOutcome outcome = breakDuring(GetParam());
  std::string written = outcome.written;
  const std::size_t filler = written.find('~');
  if (filler != std::string::npos) {
    EXPECT_EQ(written.find_first_not_of('~', filler), std::string::npos) << "nothing after it";
    written.resize(filler);
  }
  const bool stuck = GetParam().secondBreakOnWriteCall != 0 && GetParam().secondCallTakes == 0;
  EXPECT_EQ(filler != std::string::npos, stuck);
  EXPECT_EQ(written, GetParam().expected);
  EXPECT_EQ(outcome.input, "keep") << "the standard input is not written to";
  ASSERT_TRUE(WIFEXITED(outcome.waitStatus));
  EXPECT_EQ(WEXITSTATUS(outcome.waitStatus), 255);
}

// The program's own storage, for the cases that hold a run as it does.
constexpr std::size_t kBytes = testing::kProgramStorageBytes;
constexpr std::size_t kStatements = testing::kProgramStorageStatements;

const std::string kHeldThenCaretC = std::string(testing::kEndedPartOfTheRun) + "^C\r\n";

INSTANTIATE_TEST_SUITE_P(
    Moments, BreakHandlerTest,
    ::testing::Values(BreakCase{"WhileTheRunIsHeld", HandOver::WholeRun, kBytes, kStatements,
                                testing::holdPartOfARun, 0, false, kHeldThenCaretC},
                      BreakCase{"AfterEachStatementWasHandedOver", HandOver::EachStatement, kBytes,
                                kStatements, testing::holdPartOfARun, 0, false, kHeldThenCaretC},
                      BreakCase{"WhileHeldAgainAfterAHandOver", HandOver::WholeRun, 8, 2,
                                holdAgainAfterAHandOver, 0, false, "abcd^C\r\n"},
                      // The writer takes the break up with what the system took, and
                      // writes the rest of the run before ^C.
                      BreakCase{"InsideTheWriteOfTheHeldRun", HandOver::WholeRun, kBytes,
                                kStatements, endARun, 1, false, "\r\n66 81 ^C\r\n"},
                      // A terminal shows the break after what it took of the statement:
                      // the statement's rest is dropped.
                      BreakCase{"InsideAStatementsWriteToATerminal", HandOver::EachStatement,
                                kBytes, kStatements, endARun, 2, false, "\r\n6^C\r\n"},
                      // Once the run is over and its output closed, nothing more is written.
                      BreakCase{"AfterTheOutputWasClosed", HandOver::WholeRun, kBytes, kStatements,
                                endARun, 0, true, "\r\n66 81 "},
                      // A second break while the ending makes progress changes nothing:
                      // in the break's own write of what is held, and in the writer's
                      // write of the rest.
                      BreakCase{"ASecondInsideTheBreaksWriteOfTheHeldRun", HandOver::WholeRun,
                                kBytes, kStatements, testing::holdPartOfARun, 0, false,
                                kHeldThenCaretC, 1, 3},
                      BreakCase{"ASecondInsideTheWriteOfTheRunsRest", HandOver::WholeRun, kBytes,
                                kStatements, endARun, 1, false, "\r\n66 81 ^C\r\n", 2, 2},
                      BreakCase{"ASecondInsideTheWriteOfCaretC", HandOver::EachStatement, kBytes,
                                kStatements, endARun, 2, false, "\r\n6^C\r\n", 3, 1},
                      // A second break that finds the ending's write stuck, having taken
                      // nothing, ends the program at once.
                      BreakCase{"ASecondWhileTheBreaksOwnWriteIsStuck", HandOver::WholeRun, kBytes,
                                kStatements, testing::holdPartOfARun, 0, false, "", 1, 0},
                      BreakCase{"ASecondWhileTheWriteOfTheRunsRestIsStuck", HandOver::WholeRun,
                                kBytes, kStatements, endARun, 1, false, "\r", 2, 0},
                      BreakCase{"ASecondWhileTheWriteOfCaretCIsStuck", HandOver::WholeRun, kBytes,
                                kStatements, endARun, 1, false, "\r\n66 81 ", 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The break's own write of what is held waits on a full pipe, and a second
// SIGINT comes while it waits: it gets into the handler, and the program ends
// at once with 255, writing nothing more.
TEST(BreakSetUpTest, ASecondBreakEndsTheBreaksOwnStuckWrite) {
  testing::skipUnlessThreadWaitsVisible();
  if (IsSkipped()) {
    return;
  }
  int pipeFds[2];
  ASSERT_TRUE(testing::openPipe(pipeFds));
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGINT, SIG_DFL);
    fillPipe(pipeFds[1]);
    static RunStorage storage;
    OutputConsole console({pipeFds[1], pipeFds[1], HandOver::WholeRun, ScreenClearing::None},
                          storage.bytes, storage.statements, storage.breakState);
    prepareSignals(storage.breakState);
    testing::holdPartOfARun(console);
    const pid_t process = ::getpid();
    const pid_t thread = testing::currentThread();
    const pthread_t writer = ::pthread_self();
    std::thread secondBreak([process, thread, writer] {
      if (testing::waitUntilBlockedIn(SYS_write, process, thread, 10)) {
        ::pthread_kill(writer, SIGINT);
      }
    });
    secondBreak.detach();
    ::raise(SIGINT);
    ::_exit(1);  // not reached: the break ends the program
  }
  ::close(pipeFds[1]);
  const int status = waitForEnd(child, 15);
  const std::string written = testing::readToEnd(pipeFds[0]);
  ::close(pipeFds[0]);
  EXPECT_EQ(written.find_first_not_of('~'), std::string::npos) << "only the filler";
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

// A SIGINT that the parent left blocked, and that came before the program set
// up its handler, is taken as soon as it is: nothing was held yet.
TEST(BreakSetUpTest, ABreakBlockedAtStartIsTakenOnceTheHandlerIsSet) {
  int pipeFds[2];
  ASSERT_TRUE(testing::openPipe(pipeFds));
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGINT, SIG_DFL);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    ::sigprocmask(SIG_BLOCK, &interrupt, nullptr);
    ::raise(SIGINT);
    static RunStorage storage;
    OutputConsole console({pipeFds[1], pipeFds[1], HandOver::WholeRun, ScreenClearing::None},
                          storage.bytes, storage.statements, storage.breakState);
    prepareSignals(storage.breakState);
    ::_exit(1);  // not reached: the break ends the program
  }
  ::close(pipeFds[1]);
  const std::string written = testing::readToEnd(pipeFds[0]);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(written, "^C\r\n");
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

// The descriptor every write to fails as a full device does; the report goes
// to the fallback.
int refusingOutput = -1;

long refuseOneOutput(int output, const char* bytes, std::size_t size, int& error) noexcept {
  if (output == refusingOutput) {
    error = ENOSPC;
    return -1;
  }
  return systemWrite(output, bytes, size, error);
}

// Once the run has failed, a break changes nothing: not when the failure is
// noted, not after the report; the program ends with the code, and nothing
// follows the report.
TEST(BreakSetUpTest, ABreakAfterAFailureChangesNothing) {
  int outputFds[2];
  int reportFds[2];
  ASSERT_TRUE(testing::openPipe(outputFds));
  ASSERT_TRUE(testing::openPipe(reportFds));
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGINT, SIG_DFL);
    static RunStorage storage;
    refusingOutput = outputFds[1];
    OutputConsole console(
        {outputFds[1], reportFds[1], HandOver::WholeRun, ScreenClearing::None, refuseOneOutput},
        storage.bytes, storage.statements, storage.breakState);
    prepareSignals(storage.breakState);
    console.writeText("\r\n");
    (void)console.finishStatement(1);
    const int code = console.finishRun();
    ::raise(SIGINT);
    console.reportFailure("report\r\n");
    ::raise(SIGINT);
    ::_exit(code);
  }
  ::close(outputFds[1]);
  ::close(reportFds[1]);
  const std::string written = testing::readToEnd(outputFds[0]);
  const std::string reported = testing::readToEnd(reportFds[0]);
  ::close(outputFds[0]);
  ::close(reportFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(written, "");
  EXPECT_EQ(reported, "report\r\n");
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 110);
}

}  // namespace
}  // namespace symbols
