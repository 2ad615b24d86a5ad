// The process's own breaks, SIGINT, each case in a child process of its own:
// the handler and its count are the process's, so that no case sees another's.
#include "console/break/system_breaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "app/run_storage.h"
#include "console/break/break_rules.h"
#include "console/output/output_console.h"
#include "console/output/write_all.h"
#include "tests/support/buffered_run.h"
#include "tests/support/descriptors.h"
#include "tests/support/files.h"
#include "tests/support/printers.h"
#include "tests/support/program_console.h"
#include "tests/support/system_calls.h"
#include "tests/support/test_tools.h"

namespace symbols {
namespace {

using namespace std::chrono_literals;

// The mode for echoing control keys, where the system names one.
#ifdef ECHOCTL
constexpr tcflag_t kEchoControlKeys = ECHOCTL;
#else
constexpr tcflag_t kEchoControlKeys = 0;
#endif

constexpr cc_t kCtrlA = 1;
constexpr cc_t kCtrlB = 2;
constexpr cc_t kCtrlC = 3;
constexpr cc_t kCtrlD = 4;
constexpr cc_t kCtrlX = 0x18;

// What a child told of its case, and how it ended.
struct ChildReport {
  std::string told;
  int waitStatus = 0;
};

void writeWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR) {
      return;
    }
  }
}

// A child as a program started in the foreground has it: SIGINT at its
// default, no signal blocked, and its own session, so that no terminal of the
// test's is its controlling terminal.
void startAsAProgram() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGALRM, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::setsid();
}

// Runs `body` in a child process, which tells what it found through a pipe
// and ends. A child still running after ten seconds is killed, and the test
// fails; `whileRunning` is the test's part meanwhile, given the child's pid.
template <typename Body, typename Test>
ChildReport inChild(Body body, Test whileRunning) {
  support::Pipe tellings;
  EXPECT_TRUE(support::openPipe(tellings));
  const pid_t child = ::fork();
  if (child == 0) {
    tellings.readEnd.close();
    startAsAProgram();
    writeWhole(tellings.writeEnd.get(), body());
    ::_exit(0);
  }
  tellings.writeEnd.close();
  whileRunning(child);
  ChildReport report;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  pollfd told{tellings.readEnd.get(), POLLIN, 0};
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    if (::poll(&told, 1, 5) == 1) {
      char buffer[256];
      const ssize_t size = ::read(tellings.readEnd.get(), buffer, sizeof buffer);
      if (size > 0) {
        report.told.append(buffer, static_cast<std::size_t>(size));
        continue;
      }
    }
    ended = ::waitpid(child, &report.waitStatus, WNOHANG) == child;
  }
  // What the child told just before it ended, after the last look, is in the
  // pipe now.
  char buffer[256];
  ssize_t size = 0;
  while (ended && ::poll(&told, 1, 0) == 1 &&
         (size = ::read(tellings.readEnd.get(), buffer, sizeof buffer)) > 0) {
    report.told.append(buffer, static_cast<std::size_t>(size));
  }
  tellings.readEnd.close();
  if (!ended) {
    ADD_FAILURE() << "the child did not end: killed";
    ::kill(child, SIGKILL);
    ::waitpid(child, &report.waitStatus, 0);
  }
  EXPECT_TRUE(WIFEXITED(report.waitStatus)) << "ended by signal " << WTERMSIG(report.waitStatus);
  return report;
}

template <typename Body>
ChildReport inChild(Body body) {
  return inChild(body, [](pid_t) {});
}

// True once the count has reached `wanted`; false after ten seconds. A key
// typed on a terminal reaches the program a moment after it is typed.
bool waitForBreaks(Breaks& breaks, int wanted) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (breaks.count() < wanted) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void block(int number) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, number);
  ::sigprocmask(SIG_BLOCK, &signals, nullptr);
}

bool blocked(int number) {
  sigset_t mask;
  sigemptyset(&mask);
  ::sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, number) == 1;
}

bool ignored(int number) {
  struct sigaction action {};
  return ::sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

TEST(SystemBreaksTest, CountsEveryBreak) {
  const ChildReport report = inChild([] {
    SystemBreaks breaks;
    std::string counts = std::to_string(breaks.count());
    for (int more = 0; more < 3; ++more) {
      ::raise(SIGINT);
      counts += " " + std::to_string(breaks.count());
    }
    ::kill(::getpid(), SIGINT);  // as another process sends it
    return counts + " " + std::to_string(breaks.count());
  });
  EXPECT_EQ(report.told, "0 1 2 3 4");
}

// A program started with SIGINT ignored (a job a script started with &) keeps
// it so: never counted, not even one the parent left blocked and pending.
TEST(SystemBreaksTest, ABreakIgnoredAtStartStaysIgnoredAndIsNeverCounted) {
  const ChildReport report = inChild([] {
    std::signal(SIGINT, SIG_IGN);
    block(SIGINT);
    ::raise(SIGINT);  // pending while blocked: the system keeps it
    SystemBreaks breaks;
    const bool stillIgnored = ignored(SIGINT);
    const bool stillBlocked = blocked(SIGINT);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    ::raise(SIGINT);
    return std::string(stillIgnored ? "ignored" : "handled") +
           (stillBlocked ? ", left blocked" : ", unblocked") + ", counted " +
           std::to_string(breaks.count());
  });
  EXPECT_EQ(report.told, "ignored, left blocked, counted 0");
}

// A parent may hand the program a blocked SIGINT (a thread of a runtime that
// blocks it, say): the program unblocks it, and one that came before is
// counted as soon as the handler is set.
TEST(SystemBreaksTest, ABreakTheParentLeftBlockedIsUnblockedAndCounted) {
  const ChildReport report = inChild([] {
    block(SIGINT);
    ::raise(SIGINT);
    SystemBreaks breaks;
    const int countedAtOnce = breaks.count();
    ::raise(SIGINT);
    return std::to_string(countedAtOnce) + (blocked(SIGINT) ? " blocked " : " unblocked ") +
           std::to_string(breaks.count());
  });
  EXPECT_EQ(report.told, "1 unblocked 2");
}

// Sets every byte of a stretch of the stack below the caller, where the next
// call's locals will lie: a local left uninitialised there holds every bit set.
[[gnu::noinline]] void soilTheStack() {
  volatile unsigned char stretch[1 << 16];
  for (volatile unsigned char& byte : stretch) {
    byte = 0xff;
  }
}

// The signals whose blocking changed between two masks, as numbers.
std::string changedSignals(const sigset_t& before, const sigset_t& after) {
  std::string changed;
  for (int number = 1; number < NSIG; ++number) {
    if (sigismember(&before, number) != sigismember(&after, number)) {
      changed += (changed.empty() ? "" : " ") + std::to_string(number);
    }
  }
  return changed;
}

// Only SIGINT is unblocked: the signals the parent blocked otherwise stay so,
// as the wake-ups for the ending unblock SIGALRM and nothing else.
TEST(SystemBreaksTest, OnlyTheBreakIsUnblockedOfWhatTheParentBlocked) {
  const ChildReport report = inChild([] {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, nullptr, &before);
    soilTheStack();
    SystemBreaks breaks;
    sigset_t afterSetUp;
    ::sigprocmask(SIG_BLOCK, nullptr, &afterSetUp);
    ::raise(SIGINT);
    soilTheStack();
    breaks.discardTypedKeys();
    breaks.startWakeUps();
    sigset_t afterTheEndingBegan;
    ::sigprocmask(SIG_BLOCK, nullptr, &afterTheEndingBegan);
    return changedSignals(before, afterSetUp) + ", then " +
           changedSignals(afterSetUp, afterTheEndingBegan);
  });
  EXPECT_EQ(report.told, std::to_string(SIGINT) + ", then " + std::to_string(SIGALRM));
}

// The wake-ups run from their start to their stop: none is left armed for the
// close, which an interrupted close would report as done.
TEST(SystemBreaksTest, TheWakeUpTimerRunsOnlyBetweenItsStartAndItsStop) {
  const ChildReport report = inChild([] {
    SystemBreaks breaks;
    const auto armed = [] {
      itimerval timer{};
      ::getitimer(ITIMER_REAL, &timer);
      return timer.it_interval.tv_usec != 0 || timer.it_interval.tv_sec != 0 ? "armed" : "disarmed";
    };
    std::string states = armed();
    breaks.startWakeUps();
    states += std::string(", ") + armed();
    breaks.stopWakeUps();
    return states + ", " + armed();
  });
  EXPECT_EQ(report.told, "disarmed, armed, disarmed");
}

// The ^C decision: the terminal has shown ^C for the break only when the
// first break was typed, the output is the program's controlling terminal, the
// program runs in its foreground, and the terminal echoes Ctrl-C as ^C.
enum class EndingOutput { ControllingTerminal, AnotherTerminal, Pipe };

struct CaretCCase {
  const char* name;
  const char* breaks;  // in order: 't' typed on the terminal, 's' sent by a process
  EndingOutput output;
  bool background;             // the break is taken up once the job is in the background
  tcflag_t modesCleared = 0;   // of ECHO and the echo of control keys
  cc_t interruptKey = kCtrlC;  // what the terminal takes as the interrupt key
  bool shown = true;           // when every key is typed and the system names its echo
};

void PrintTo(const CaretCCase& caretCCase, std::ostream* out) {
  *out << caretCCase.name;
}

// In a child: makes `terminal` the controlling terminal of the child's new
// session and runs `body` as a shell runs a job, in a group of its own that
// has the terminal's foreground; gives what the body found. A job that hands
// the foreground back to the leader's group runs in the background, in a group
// that is not orphaned, as a shell's job is: the terminal stops it for what
// only the foreground may do.
template <typename Body>
std::string asAJob(int terminal, Body body) {
  if (::ioctl(terminal, TIOCSCTTY, 0) != 0) {
    return "no controlling terminal";
  }
  support::Pipe tellings;
  if (!support::openPipe(tellings)) {
    return "no pipe";
  }
  const pid_t job = ::fork();
  if (job == 0) {
    tellings.readEnd.close();
    ::setpgid(0, 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (::tcgetpgrp(terminal) != ::getpgrp() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    writeWhole(tellings.writeEnd.get(), body());
    ::_exit(0);
  }
  tellings.writeEnd.close();
  ::setpgid(job, job);
  ::tcsetpgrp(terminal, job);
  const std::string told = support::readUntil(tellings.readEnd.get());
  tellings.readEnd.close();
  int status = 0;
  ::waitpid(job, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    ::kill(job, SIGKILL);
    ::waitpid(job, &status, 0);
    return "stopped by signal " + std::to_string(WSTOPSIG(status));
  }
  return told;
}

// Hands the foreground from the calling job back to its session's leader.
void moveToTheBackground(int terminal) {
  ::tcsetpgrp(terminal, ::getsid(0));
}

class CaretCDecisionTest : public ::testing::TestWithParam<CaretCCase> {};

TEST_P(CaretCDecisionTest, TheTerminalShowedCaretCOnlyForATypedKeyOnTheOutputInTheForeground) {
  const CaretCCase& caretCCase = GetParam();
  const support::Pseudoterminal terminal;
  const support::Pseudoterminal elsewhere;
  support::Pipe pipe;
  ASSERT_TRUE(support::openPipe(pipe));
  const int keyboard = terminal.keyboard();
  const ChildReport report = inChild([&] {
    return asAJob(keyboard, [&] {
      termios modes{};
      ::tcgetattr(keyboard, &modes);
      modes.c_lflag &= ~caretCCase.modesCleared;
      modes.c_cc[VINTR] = caretCCase.interruptKey;
      ::tcsetattr(keyboard, TCSANOW, &modes);
      SystemBreaks breaks;
      int come = 0;
      for (const char* next = caretCCase.breaks; *next != '\0'; ++next) {
        if (*next == 't') {
          const char key = static_cast<char>(caretCCase.interruptKey);
          writeWhole(terminal.typist(), std::string_view(&key, 1));
        } else {
          ::kill(::getpid(), SIGINT);
        }
        if (!waitForBreaks(breaks, ++come)) {
          return std::string("a break was not counted");
        }
      }
      if (caretCCase.background) {
        moveToTheBackground(keyboard);
      }
      const int output = caretCCase.output == EndingOutput::ControllingTerminal ? keyboard
                         : caretCCase.output == EndingOutput::AnotherTerminal ? elsewhere.keyboard()
                                                                              : pipe.writeEnd.get();
      return std::string(breaks.terminalShowedCaretC(output) ? "shown" : "not shown");
    });
  });
  const bool shown = support::programLeavesOutCaretC(caretCCase.breaks[0] == 't', caretCCase.shown);
  EXPECT_EQ(report.told, shown ? "shown" : "not shown");
}

constexpr auto kOnItsTerminal = EndingOutput::ControllingTerminal;

INSTANTIATE_TEST_SUITE_P(
    Breaks, CaretCDecisionTest,
    ::testing::Values(
        CaretCCase{"Typed", "t", kOnItsTerminal, false},
        CaretCCase{"TypedThenSent", "ts", kOnItsTerminal, false},
        // Only the first break counts: the later key came after the ending began.
        CaretCCase{"SentThenTyped", "st", kOnItsTerminal, false},
        CaretCCase{"Sent", "s", kOnItsTerminal, false},
        CaretCCase{"TypedWithTheOutputAPipe", "t", EndingOutput::Pipe, false, 0, kCtrlC, false},
        CaretCCase{"TypedWithTheOutputAnotherTerminal", "t", EndingOutput::AnotherTerminal, false,
                   0, kCtrlC, false},
        CaretCCase{"TypedThenInTheBackground", "t", kOnItsTerminal, true, 0, kCtrlC, false},
        CaretCCase{"TypedWithoutEcho", "t", kOnItsTerminal, false, ECHO, kCtrlC, false},
        CaretCCase{"TypedWithoutEchoOfControlKeys", "t", kOnItsTerminal, false, kEchoControlKeys,
                   kCtrlC, !support::kProgramSeesTheEcho},
        // The terminal echoes its own key, not ^C: keys on either side of Ctrl-C.
        CaretCCase{"TypedAnotherInterruptKey", "t", kOnItsTerminal, false, 0, kCtrlX, false},
        CaretCCase{"TypedCtrlAAsTheInterruptKey", "t", kOnItsTerminal, false, 0, kCtrlA, false},
        CaretCCase{"TypedCtrlBAsTheInterruptKey", "t", kOnItsTerminal, false, 0, kCtrlB, false},
        CaretCCase{"TypedCtrlDAsTheInterruptKey", "t", kOnItsTerminal, false, 0, kCtrlD, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys typed ahead: the program's own controlling terminal, in whose
// foreground it runs, loses them when a break's ending discards the typed
// keys, whichever standard descriptor is that terminal; anywhere else they are
// kept for whoever they belong to.
struct WaitingKeysCase {
  const char* name;
  int descriptor;    // the standard descriptor that is the terminal; the others are /dev/null
  bool controlling;  // the terminal is the program's controlling terminal
  bool background;   // and the program runs in its background
  bool discarded;
  // The foreground is a group made after the program's, and so numbered above
  // it; else the session leader's, numbered below it.
  bool laterForeground = false;
};

void PrintTo(const WaitingKeysCase& keysCase, std::ostream* out) {
  *out << keysCase.name;
}

class WaitingKeysTest : public ::testing::TestWithParam<WaitingKeysCase> {};

TEST_P(WaitingKeysTest, AreDiscardedOnlyOnTheProgramsOwnTerminalInTheForeground) {
  const WaitingKeysCase& keysCase = GetParam();
  const support::Pseudoterminal terminal;
  const int keyboard = terminal.keyboard();
  ASSERT_TRUE(terminal.typeAhead("typed ahead\n"));
  const ChildReport report = inChild([&] {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
      const int placed = descriptor == keysCase.descriptor ? keyboard : ::open("/dev/null", O_RDWR);
      ::dup2(placed, descriptor);
    }
    const auto discardAfterABreak = [&] {
      pid_t foreground = -1;
      if (keysCase.laterForeground) {
        foreground = ::fork();
        if (foreground == 0) {
          ::setpgid(0, 0);
          ::pause();
          ::_exit(0);
        }
        ::setpgid(foreground, foreground);
        ::tcsetpgrp(keyboard, foreground);
      } else if (keysCase.background) {
        moveToTheBackground(keyboard);
      }
      SystemBreaks breaks;
      ::raise(SIGINT);
      breaks.discardTypedKeys();
      std::string told = std::to_string(terminal.keysWaiting()) + " waiting";
      if (foreground > 0) {
        if (foreground < ::getpgrp()) {
          told = "the later group numbered below";  // the process numbers wrapped round
        }
        ::kill(foreground, SIGKILL);
        ::waitpid(foreground, nullptr, 0);
      }
      return told;
    };
    return keysCase.controlling ? asAJob(keyboard, discardAfterABreak) : discardAfterABreak();
  });
  if (report.told == "the later group numbered below") {
    GTEST_SKIP() << "the process numbers wrapped round: the foreground is not numbered above";
  }
  EXPECT_EQ(report.told, keysCase.discarded ? "0 waiting" : "12 waiting");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, WaitingKeysTest,
    ::testing::Values(WaitingKeysCase{"ItsTerminalAsTheStandardInput", 0, true, false, true},
                      WaitingKeysCase{"ItsTerminalAsTheStandardOutput", 1, true, false, true},
                      WaitingKeysCase{"ItsTerminalAsTheStandardError", 2, true, false, true},
                      WaitingKeysCase{"ItsTerminalInTheBackground", 0, true, true, false},
                      // The foreground's group numbered on either side of the program's.
                      WaitingKeysCase{"ItsTerminalInTheBackgroundOfALaterGroup", 0, true, true,
                                      false, true},
                      WaitingKeysCase{"AnotherSessionsTerminal", 0, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What a write of the ending does on a full pipe once the wake-ups have
// started: woken from time to time, it sees a later break and stops; with one
// break it waits through the wake-ups until there is room.
struct WakeUpCase {
  const char* name;
  int breaks;
  bool nonBlocking;          // the output was left non-blocking: the write waits in poll
  bool alarmBlockedAtStart;  // the parent left SIGALRM blocked
};

void PrintTo(const WakeUpCase& wakeUpCase, std::ostream* out) {
  *out << wakeUpCase.name;
}

class EndingWakeUpTest : public ::testing::TestWithParam<WakeUpCase> {};

TEST_P(EndingWakeUpTest, AWriteOfTheEndingWaitingForRoomStopsOnlyOnceALaterBreakHasCome) {
  const WakeUpCase& wakeUpCase = GetParam();
  const bool goesOn = wakeUpCase.breaks < 2;
  if (goesOn) {
    support::skipUnlessThreadWaitsVisible();
    if (IsSkipped()) {
      return;
    }
  }
  support::FullPipe pipe;
  if (wakeUpCase.nonBlocking) {
    pipe.setWriterNonBlocking();
  }
  std::string drained;
  const ChildReport report = inChild(
      [&] {
        if (wakeUpCase.alarmBlockedAtStart) {
          block(SIGALRM);
        }
        SystemBreaks breaks;
        for (int come = 0; come < wakeUpCase.breaks; ++come) {
          ::raise(SIGINT);
        }
        breaks.startWakeUps();
        BreakWatch watch(&breaks, WritePurpose::Ending);
        const WriteOutcome outcome = writeAll(pipe.writeEnd(), "^C\n", systemWrite, &watch);
        return std::string(outcome.ended ? "stopped" : "written") + " after " +
               std::to_string(outcome.written) + " bytes, error " + std::to_string(outcome.error);
      },
      [&](pid_t child) {
        if (!goesOn) {
          return;  // nobody reads: the pipe stays full until the child has ended
        }
        // Woken at least once while it waits, and waiting again: only then is
        // there room.
        const long waitCall = wakeUpCase.nonBlocking ? support::kPollCall : SYS_write;
        EXPECT_TRUE(support::waitUntilWokenAndWaitingAgain(waitCall, child, 10));
        drained = pipe.readAfterFiller(3);
      });
  EXPECT_EQ(report.told,
            goesOn ? "written after 3 bytes, error 0" : "stopped after 0 bytes, error 0");
  if (goesOn) {
    EXPECT_EQ(drained, "^C\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, EndingWakeUpTest,
    ::testing::Values(WakeUpCase{"TwoBreaks", 2, false, false},
                      WakeUpCase{"TwoBreaksWithTheWakeUpBlockedAtStart", 2, false, true},
                      WakeUpCase{"TwoBreaksOnANonBlockingOutput", 2, true, false},
                      WakeUpCase{"OneBreak", 1, false, false},
                      WakeUpCase{"OneBreakOnANonBlockingOutput", 1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Ended statements a, b, c and d and an open e, in storage for two end marks:
// the third statement's end flushes what is buffered, and d is buffered again.
void bufferAgainAfterAFlush(Console& console) {
  for (const char* text : {"a", "b", "c", "d"}) {
    console.writeText(text);
    (void)console.finishStatement(1);
  }
  console.writeText("e");
}

// Three statements, then the end of the run, which flushes what is buffered.
OutputEnd endARun(Console& console) {
  for (const char* text : {"\r\n", "66 ", "81 "}) {
    console.writeText(text);
    (void)console.finishStatement(3);
  }
  return console.finishRun();
}

// A break while a statement is open: the run looks at it when that statement
// ends, and the statement goes out with the others.
OutputEnd breakWhileAStatementIsOpen(Console& console) {
  support::bufferPartOfARun(console);
  ::raise(SIGINT);
  (void)console.finishStatement(3);
  return console.finishRun();
}

OutputEnd endWhileAStatementIsOpen(Console& console) {
  support::bufferPartOfARun(console);
  return console.finishRun();
}

OutputEnd breakWhileBufferedAgain(Console& console) {
  bufferAgainAfterAFlush(console);
  ::raise(SIGINT);
  (void)console.finishStatement(1);
  return console.finishRun();
}

OutputEnd breakAfterTheRun(Console& console) {
  const OutputEnd end = endARun(console);
  ::raise(SIGINT);
  return end;
}

OutputEnd endAnEmptyRun(Console& console) {
  return console.finishRun();
}

// The write call on which the break comes, inside it, before the system takes
// anything; that call then takes one byte, or all it is given. 0: no write
// brings a break.
int breakOnWriteCall = 0;
bool breakCallTakesAll = false;
// The write call on which a second break comes, and what that call then
// takes; 0: nothing, the call waited for room on a pipe the break finds full
// and was interrupted.
int secondBreakOnWriteCall = 0;
std::size_t secondCallTakes = 0;

long breakInsideAWrite(int output, const char* bytes, std::size_t size, int& error) noexcept {
  if (--breakOnWriteCall == 0) {
    ::raise(SIGINT);
    size = breakCallTakesAll ? size : 1;
  }
  if (--secondBreakOnWriteCall == 0) {
    ::raise(SIGINT);
    if (secondCallTakes == 0) {
      (void)support::fillPipe(output);
      error = EINTR;
      return -1;
    }
    size = std::min(size, secondCallTakes);
  }
  return systemWrite(output, bytes, size, error);
}

struct BreakCase {
  const char* name;
  FlushPolicy flush;
  std::size_t bytes;       // the console's storage
  std::size_t statements;  // and its end marks
  OutputEnd (*run)(Console&);
  int breakOnWriteCall;  // 0: `run` raises the break itself, if at all
  bool closeAtTheEnd;    // the console closes its output after a complete run
  std::string expected;  // what reaches the output, the break's ending too
  OutputEnd end = OutputEnd::Interrupted;
  int secondBreakOnWriteCall = 0;  // 0: no second break
  std::size_t secondCallTakes = 0;
  bool blockedBeforeStart = false;  // a break came, blocked, before the handler was set
  bool breakCallTakesAll = false;   // the write the break comes in still takes every byte
};

void PrintTo(const BreakCase& breakCase, std::ostream* out) {
  *out << breakCase.name;
}

class BreakMomentTest : public ::testing::TestWithParam<BreakCase> {};

// In a child whose standard input is a file open for writing too: the console
// has part of a run buffered, writes it, or has closed its output when the
// break comes; the output is read once the child has ended.
TEST_P(BreakMomentTest, EveryEndedStatementReachesTheOutputOnceThenCaretC) {
  const BreakCase& breakCase = GetParam();
  support::TemporaryDirectory directory;
  const std::string input = directory.file("input");
  support::writeFile(input, "keep");
  support::Pipe pipe;
  ASSERT_TRUE(support::openPipe(pipe));
  const ChildReport report = inChild([&] {
    ::dup2(::open(input.c_str(), O_RDWR), STDIN_FILENO);
    if (breakCase.blockedBeforeStart) {
      block(SIGINT);
      ::raise(SIGINT);
    }
    static RunStorage storage;
    breakOnWriteCall = breakCase.breakOnWriteCall;
    breakCallTakesAll = breakCase.breakCallTakesAll;
    secondBreakOnWriteCall = breakCase.secondBreakOnWriteCall;
    secondCallTakes = breakCase.secondCallTakes;
    SystemBreaks breaks;
    OutputConsole console({.output = pipe.writeEnd.get(),
                           .reportFallback = pipe.writeEnd.get(),
                           .flush = breakCase.flush,
                           .write = breakInsideAWrite,
                           .close = breakCase.closeAtTheEnd ? systemClose : nullptr},
                          std::span(storage.bytes).first(breakCase.bytes),
                          std::span(storage.statements).first(breakCase.statements), &breaks);
    return std::string(outputEndName(breakCase.run(console)));
  });
  pipe.writeEnd.close();
  std::string written = support::readUntil(pipe.readEnd.get());
  const std::size_t filler = written.find(support::kPipeFiller);
  if (filler != std::string::npos) {
    EXPECT_EQ(written.find_first_not_of(support::kPipeFiller, filler), std::string::npos)
        << "nothing after it";
    written.resize(filler);
  }
  const bool leftWaitingForRoom =
      breakCase.secondBreakOnWriteCall != 0 && breakCase.secondCallTakes == 0;
  EXPECT_EQ(filler != std::string::npos, leftWaitingForRoom);
  EXPECT_EQ(written, breakCase.expected);
  EXPECT_EQ(report.told, outputEndName(breakCase.end));
  EXPECT_EQ(support::readFile(input), "keep") << "the standard input is not written to";
}

// The program's own storage, for the cases that buffer a run as it does.
constexpr std::size_t kBytes = support::kProgramStorageBytes;
constexpr std::size_t kStatements = support::kProgramStorageStatements;

// What bufferPartOfARun leaves, its open statement ended by the time the run
// looks at the break, then the ending.
const std::string kBufferedThenCaretC = std::string(support::kEndedPartOfTheRun) + "7^C\r\n";
const std::string kEndedThenCaretC = std::string(support::kEndedPartOfTheRun) + "^C\r\n";
constexpr auto kWhole = FlushPolicy::WholeRun;
constexpr auto kEach = FlushPolicy::EachStatement;

INSTANTIATE_TEST_SUITE_P(
    Moments, BreakMomentTest,
    ::testing::Values(
        BreakCase{"WhileTheRunIsBuffered", kWhole, kBytes, kStatements, breakWhileAStatementIsOpen,
                  0, false, kBufferedThenCaretC},
        BreakCase{"AfterEachStatementWasFlushed", kEach, kBytes, kStatements,
                  breakWhileAStatementIsOpen, 0, false, kBufferedThenCaretC},
        BreakCase{"WhileBufferedAgainAfterAFlush", kWhole, 8, 2, breakWhileBufferedAgain, 0, false,
                  "abcde^C\r\n"},
        // Before anything was buffered, blocked until the handler was set.
        BreakCase{"BlockedBeforeTheHandlerWasSet", kWhole, kBytes, kStatements, endAnEmptyRun, 0,
                  false, "^C\r\n", OutputEnd::Interrupted, 0, 0, true},
        // The writer takes the break up with what the system took, and writes
        // the rest of the ended statements before ^C; the open one's bytes
        // are not part of the ending.
        BreakCase{"InsideTheWriteOfTheBufferedRun", kWhole, kBytes, kStatements, endARun, 1, false,
                  kEndedThenCaretC},
        BreakCase{"InsideTheWriteOfARunWithAStatementOpen", kWhole, kBytes, kStatements,
                  endWhileAStatementIsOpen, 1, false, kEndedThenCaretC},
        // A terminal shows the break after what it took of the statement: the
        // statement's rest is dropped.
        BreakCase{"InsideAStatementsWriteToATerminal", kEach, kBytes, kStatements, endARun, 2,
                  false, "\r\n6^C\r\n"},
        // A write the break comes in that still writes every byte is no
        // partial write: the run ends at the next statement's end, and that
        // statement goes out before ^C.
        BreakCase{"InsideAStatementsWriteToATerminalThatTakesItAll", kEach, kBytes, kStatements,
                  endARun, 2, false, "\r\n66 81 ^C\r\n", OutputEnd::Interrupted, 0, 0, false, true},
        BreakCase{"InsideTheFirstStatementsWriteToATerminalThatTakesItAll", kEach, kBytes,
                  kStatements, endARun, 1, false, "\r\n66 ^C\r\n", OutputEnd::Interrupted, 0, 0,
                  false, true},
        BreakCase{"InsideTheWriteOfTheBufferedRunThatTakesItAll", kWhole, kBytes, kStatements,
                  endARun, 1, false, "\r\n66 81 ^C\r\n", OutputEnd::Interrupted, 0, 0, false, true},
        // Once the run is over and its output closed, a break changes nothing.
        BreakCase{"AfterTheOutputWasClosed", kWhole, kBytes, kStatements, breakAfterTheRun, 0, true,
                  std::string(support::kEndedPartOfTheRun), OutputEnd::Complete},
        // A second break while the ending makes progress changes nothing: in
        // the ending's write of what is buffered, of the run's rest, of ^C.
        BreakCase{"ASecondInsideTheEndingsWriteOfTheBufferedRun", kWhole, kBytes, kStatements,
                  breakWhileAStatementIsOpen, 0, false, kBufferedThenCaretC, OutputEnd::Interrupted,
                  1, 3},
        BreakCase{"ASecondInsideTheWriteOfTheRunsRest", kWhole, kBytes, kStatements, endARun, 1,
                  false, kEndedThenCaretC, OutputEnd::Interrupted, 2, 2},
        BreakCase{"ASecondInsideTheWriteOfCaretC", kEach, kBytes, kStatements, endARun, 2, false,
                  "\r\n6^C\r\n", OutputEnd::Interrupted, 3, 1},
        // A second break that finds the ending's write waiting for room,
        // having written nothing, ends the run at once: nothing more is
        // written.
        BreakCase{"ASecondWhileTheEndingsWriteOfTheBufferedRunWaitsForRoom", kWhole, kBytes,
                  kStatements, breakWhileAStatementIsOpen, 0, false, "", OutputEnd::Interrupted, 1,
                  0},
        BreakCase{"ASecondWhileTheWriteOfTheRunsRestWaitsForRoom", kWhole, kBytes, kStatements,
                  endARun, 1, false, "\r", OutputEnd::Interrupted, 2, 0},
        BreakCase{"ASecondWhileTheWriteOfCaretCWaitsForRoom", kWhole, kBytes, kStatements, endARun,
                  1, false, std::string(support::kEndedPartOfTheRun), OutputEnd::Interrupted, 3,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// The ending's write of what is buffered waits on a full pipe, and a second
// SIGINT comes while it waits: the run ends at once, writing nothing more.
TEST(BreakWhileWaitingForRoomTest, ASecondBreakEndsTheEndingsWaitingWrite) {
  support::skipUnlessThreadWaitsVisible();
  if (IsSkipped()) {
    return;
  }
  support::Pipe pipe;
  ASSERT_TRUE(support::openPipe(pipe));
  ASSERT_TRUE(support::fillPipe(pipe.writeEnd.get()));
  const ChildReport report = inChild([&] {
    SystemBreaks breaks;
    support::ProgramConsole program({.output = pipe.writeEnd.get(),
                                     .reportFallback = pipe.writeEnd.get(),
                                     .flush = FlushPolicy::WholeRun},
                                    &breaks);
    OutputConsole& console = program.console;
    support::bufferPartOfARun(console);
    const pid_t process = ::getpid();
    const pid_t thread = support::currentThread();
    const pthread_t writer = ::pthread_self();
    std::thread secondBreak([process, thread, writer] {
      // The process's signals, the wake-ups too, are the writer's to take.
      sigset_t signals;
      sigemptyset(&signals);
      sigaddset(&signals, SIGINT);
      sigaddset(&signals, SIGALRM);
      ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
      if (support::waitUntilBlockedIn(SYS_write, process, thread, 10)) {
        ::pthread_kill(writer, SIGINT);
      }
    });
    secondBreak.detach();
    ::raise(SIGINT);
    return std::string(outputEndName(console.finishRun()));
  });
  pipe.writeEnd.close();
  const std::string written = support::readUntil(pipe.readEnd.get());
  EXPECT_EQ(written.find_first_not_of(support::kPipeFiller), std::string::npos)
      << "only the filler";
  EXPECT_EQ(report.told, "interrupted");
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
// noted, not after the report; nothing follows the report.
TEST(BreakAfterAFailureTest, ChangesNothing) {
  support::Pipe output;
  support::Pipe reports;
  ASSERT_TRUE(support::openPipe(output));
  ASSERT_TRUE(support::openPipe(reports));
  const ChildReport report = inChild([&] {
    refusingOutput = output.writeEnd.get();
    SystemBreaks breaks;
    support::ProgramConsole program({.output = output.writeEnd.get(),
                                     .reportFallback = reports.writeEnd.get(),
                                     .flush = FlushPolicy::WholeRun,
                                     .write = refuseOneOutput},
                                    &breaks);
    OutputConsole& console = program.console;
    console.writeText("\r\n");
    (void)console.finishStatement(1);
    const OutputEnd end = console.finishRun();
    ::raise(SIGINT);
    console.reportFailure("report\r\n");
    ::raise(SIGINT);
    return std::string(outputEndName(end)) + " " + std::to_string(console.fault().errorCode);
  });
  output.writeEnd.close();
  reports.writeEnd.close();
  const std::string written = support::readUntil(output.readEnd.get());
  const std::string reported = support::readUntil(reports.readEnd.get());
  EXPECT_EQ(written, "");
  EXPECT_EQ(reported, "report\r\n");
  EXPECT_EQ(report.told, "failed 110");
}

}  // namespace
}  // namespace symbols
