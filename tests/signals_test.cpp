// The break handler's own path, taken in a child process that holds a run.
#include "console/signals.h"

#include <gtest/gtest.h>

#include <csignal>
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

struct BreakOutcome {
  std::string written;
  int waitStatus = 0;
};

// In a child: a console that holds the whole run is in the middle of it when
// the break comes.
BreakOutcome breakWhileCollecting() {
  int pipeFds[2];
  EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGINT, SIG_DFL);  // as a program started in the foreground has it
    static RunStorage storage;
    StdoutConsole console({pipeFds[1], pipeFds[1], HandOver::WholeRun, ScreenClearing::None},
                          storage.bytes, storage.statements);
    prepareSignals(console.heldText());
    testing::holdPartOfARun(console);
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

TEST(BreakHandlerTest, ABreakWhileTheRunIsHeldHandsOverTheEndedStatementsFirst) {
  const BreakOutcome outcome = breakWhileCollecting();
  EXPECT_EQ(outcome.written, std::string(testing::kEndedPartOfTheRun) + "^C\r\n");
  ASSERT_TRUE(WIFEXITED(outcome.waitStatus));
  EXPECT_EQ(WEXITSTATUS(outcome.waitStatus), 255);
}

}  // namespace
}  // namespace symbols
