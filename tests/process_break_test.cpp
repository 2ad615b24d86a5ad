// The built program run as a real process under Ctrl-Break: a break while its
// write is blocked or its output has no room, as a background job, at a
// moment picked at random, at a chosen instruction under gdb, with keys typed
// ahead, and as the system refuses its write.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/descriptors.h"
#include "tests/support/files.h"
#include "tests/support/run_text.h"
#include "tests/support/strace.h"
#include "tests/support/system_calls.h"
#include "tests/support/test_tools.h"

namespace symbols {
namespace {

using support::ChildResult;
using support::ChildSetup;
using support::runSymbols;

// The break tests wait for the program to block in a write.
class BreakTest : public ::testing::Test {
 protected:
  void SetUp() override { support::skipUnlessChildWaitsVisible(); }
};

struct BreakRun {
  ChildResult result;
  std::string afterFiller;
};

// The program started with a full pipe as its standard output, blocked in its
// first write until the test reads the pipe.
class BlockedOnFullPipe {
 public:
  explicit BlockedOnFullPipe(ChildSetup setup) : child_(onPipe(std::move(setup))) {
    pipe_.closeWriteEnd();
    EXPECT_TRUE(support::waitUntilBlockedInWrite(child_.pid(), 10));
  }

  support::FullPipe& pipe() { return pipe_; }
  support::Child& child() { return child_; }

 private:
  ChildSetup onPipe(ChildSetup setup) const {
    setup.output = ChildSetup::Output::descriptor(pipe_.writeEnd());
    return setup;
  }

  support::FullPipe pipe_;
  support::Child child_;
};

// Sends SIGINT while the program's write is blocked and, unless the program
// ignores it, waits until the program has taken the break and waits in a
// write again; then lets the pipe drain. Only then: a pipe that drained first
// could let the blocked write finish before the break is taken.
BreakRun breakWhileBlocked(ChildSetup setup) {
  const bool ignored = setup.ignoreSigint;
  BlockedOnFullPipe blocked(std::move(setup));
  const pid_t program = blocked.child().pid();
  ::kill(program, SIGINT);
  if (!ignored) {
    EXPECT_TRUE(support::waitUntilTaken(program, SIGINT, 10)) << "the break was taken";
    EXPECT_TRUE(support::waitUntilBlockedInWrite(program, 10)) << "and the program writes again";
  }
  std::string afterFiller = blocked.pipe().readAfterFiller();
  return BreakRun{blocked.child().finish(), std::move(afterFiller)};
}

TEST_F(BreakTest, ABreakDuringTheRunsOneWriteLosesNothingAndEndsWithCaretC) {
  const BreakRun run = breakWhileBlocked({});
  // The interrupted write wrote none of the run; the program writes the
  // whole of it once the pipe has room, then ^C.
  ASSERT_TRUE(run.afterFiller.ends_with("^C\r\n")) << run.afterFiller;
  const support::RunTextCheck check = support::checkRunText(
      std::string_view(run.afterFiller).substr(0, run.afterFiller.size() - 4));
  EXPECT_EQ(check.problem, "");
  EXPECT_TRUE(check.complete);
  EXPECT_EQ(run.result.exitCode(), 255);
  EXPECT_EQ(run.result.err, "") << "no failure report after Ctrl-Break";
}

// The writer's write of the run's rest waits for room on the full pipe, having
// written nothing: a second break ends the program at once, with 255, not by
// the signal.
TEST_F(BreakTest, ASecondBreakWhileTheFirstOnesWriteWaitsForRoomEndsTheProgramAtOnce) {
  BlockedOnFullPipe blocked({});
  const pid_t program = blocked.child().pid();
  ::kill(program, SIGINT);
  ASSERT_TRUE(support::waitUntilTaken(program, SIGINT, 10)) << "the break was taken";
  ASSERT_TRUE(support::waitUntilBlockedInWrite(program, 10))
      << "waiting for room to write the run's rest";
  ::kill(program, SIGINT);
  const ChildResult result = blocked.child().finish();
  EXPECT_EQ(result.signal(), 0);
  EXPECT_EQ(result.exitCode(), 255);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(blocked.pipe().readAfterFiller(), "") << "nothing written after the waiting write";
}

// The run fails on a full device, and its report waits for room on a standard
// error nobody reads: a break ends the program at once with the failure's
// code, the report abandoned, with no ^C in its place.
TEST_F(BreakTest, ABreakWhileTheFailureReportWaitsForRoomEndsWithTheFailuresCode) {
  support::skipWithoutDevice("/dev/full");
  if (IsSkipped()) {
    return;
  }
  support::FullPipe errors;
  ChildSetup setup;
  setup.output = ChildSetup::Output::file("/dev/full");
  setup.errorFd = errors.writeEnd();
  support::Child child(setup);
  errors.closeWriteEnd();
  const pid_t program = child.pid();
  ASSERT_TRUE(support::waitUntilBlockedInWrite(program, 10)) << "the report waits for room";
  ::kill(program, SIGINT);
  const ChildResult result = child.finish();
  EXPECT_EQ(result.signal(), 0);
  EXPECT_EQ(result.exitCode(), 110);
  EXPECT_EQ(errors.readAfterFiller(), "");
}

// An output with no room: a full pipe nobody reads, or a terminal whose
// output the user stopped with Ctrl-S. The program's first write waits there.
class OutputWithNoRoom {
 public:
  enum class Kind { FullPipe, StoppedTerminal };

  explicit OutputWithNoRoom(Kind kind) : kind_(kind) {
    if (kind_ == Kind::StoppedTerminal) {
      EXPECT_TRUE(terminal_.stopOutput()) << "Ctrl-S did not stop the terminal's output";
    }
  }

  // `setup` writing to it, with no screen to clear: the text alone.
  ChildSetup& into(ChildSetup& setup) const {
    setup.output = ChildSetup::Output::descriptor(kind_ == Kind::FullPipe ? pipe_.writeEnd()
                                                                          : terminal_.keyboard());
    setup.extraEnvironment.push_back("TERM=dumb");
    return setup;
  }

  // Once the program runs: the pipe's only writer is the program.
  void started() {
    if (kind_ == Kind::FullPipe) {
      pipe_.closeWriteEnd();
    }
  }

  // What the program wrote into it, once the program has ended: the pipe's
  // bytes after its filler, read to its end; on the terminal, let go on, what
  // comes before a byte the test writes after the program's end.
  std::string writtenAfterTheEnd() {
    if (kind_ == Kind::FullPipe) {
      return pipe_.readAfterFiller();
    }
    terminal_.resumeOutput();
    return terminal_.readWritten();
  }

 private:
  Kind kind_;
  support::FullPipe pipe_;
  support::Pseudoterminal terminal_;
};

// Two breaks or more on an output with no room, each placed by strace at
// a system call: the first as the run's first write is called, the later ones
// while the first is handled (as its handler returns), after it but before
// the ending's write (as the program asks whether the output has room), or as
// the ending's write is called. Whenever the later one comes, the program ends
// at once, with 255, not by the signal, and writes nothing more.
struct NoRoomBreakCase {
  const char* name;
  OutputWithNoRoom::Kind output;
  // Where the breaks come: a call and its number, counted from the run's
  // first write on.
  std::vector<std::pair<std::string, int>> breaks;
};

void PrintTo(const NoRoomBreakCase& breakCase, std::ostream* out) {
  *out << breakCase.name;
}

class NoRoomBreakTest : public ::testing::TestWithParam<NoRoomBreakCase> {
 protected:
  void SetUp() override { support::needStrace("no break can be placed at a chosen system call"); }
};

// strace's inject options that bring SIGINT at `breaks`, each call's numbers
// one after the other.
std::vector<std::string> breaksAt(const std::vector<std::pair<std::string, int>>& breaks,
                                  std::map<std::string, int> before) {
  std::map<std::string, std::pair<int, int>> numbers;
  for (const auto& [call, number] : breaks) {
    const int count = before[call] + number;
    auto [range, added] = numbers.try_emplace(call, count, count);
    if (!added) {
      EXPECT_EQ(range->second.second + 1, count) << call << ": one number after the other";
      range->second.second = count;
    }
  }
  std::vector<std::string> injections;
  for (const auto& [call, range] : numbers) {
    injections.push_back(call + ":signal=SIGINT:when=" + std::to_string(range.first) + ".." +
                         std::to_string(range.second));
  }
  return injections;
}

TEST_P(NoRoomBreakTest, ALaterBreakEndsTheProgramAt255WritingNothingMore) {
  const NoRoomBreakCase& breakCase = GetParam();
  const std::map<std::string, int> before = support::callsBeforeTheRun();
  support::TemporaryDirectory directory;
  OutputWithNoRoom noRoom(breakCase.output);
  ChildSetup setup;
  setup.launcher =
      support::underStrace(directory.file("trace"), breaksAt(breakCase.breaks, before));
  setup.extraEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};
  support::Child child(noRoom.into(setup));
  noRoom.started();
  // Ends by itself: a program that waits for room is killed after 30 seconds.
  const ChildResult result = child.finish();
  EXPECT_EQ(result.signal(), 0);
  EXPECT_EQ(result.exitCode(), 255);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(noRoom.writtenAfterTheEnd(), "") << "nothing into the output with no room";
}

constexpr auto kFullPipe = OutputWithNoRoom::Kind::FullPipe;
constexpr auto kStoppedTerminal = OutputWithNoRoom::Kind::StoppedTerminal;

INSTANTIATE_TEST_SUITE_P(
    Moments, NoRoomBreakTest,
    ::testing::Values(
        NoRoomBreakCase{
            "SecondWhileTheFirstIsHandled", kFullPipe, {{"write", 1}, {"rt_sigreturn", 1}}},
        NoRoomBreakCase{
            "SecondBeforeTheEndingsWrite", kFullPipe, {{"write", 1}, {support::kPollCallName, 1}}},
        NoRoomBreakCase{"SecondAsTheEndingsWriteIsCalled", kFullPipe, {{"write", 1}, {"write", 2}}},
        NoRoomBreakCase{"ThirdBeforeTheEndingsWrite",
                        kFullPipe,
                        {{"write", 1}, {"rt_sigreturn", 1}, {support::kPollCallName, 1}}},
        NoRoomBreakCase{"SecondWhileTheFirstIsHandledOnAStoppedTerminal",
                        kStoppedTerminal,
                        {{"write", 1}, {"rt_sigreturn", 1}}},
        NoRoomBreakCase{"SecondBeforeTheEndingsWriteOnAStoppedTerminal",
                        kStoppedTerminal,
                        {{"write", 1}, {support::kPollCallName, 1}}},
        NoRoomBreakCase{"SecondAsTheEndingsWriteIsCalledOnAStoppedTerminal",
                        kStoppedTerminal,
                        {{"write", 1}, {"write", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A parent may hand the program a blocked SIGINT (a thread of a runtime that
// blocks it, say): the program unblocks it, and the break ends the run.
TEST_F(BreakTest, ABreakTheParentLeftBlockedStillEndsTheRun) {
  ChildSetup setup;
  setup.blockSigint = true;
  const BreakRun run = breakWhileBlocked(setup);
  EXPECT_EQ(run.result.exitCode(), 255);
  EXPECT_TRUE(run.afterFiller.ends_with("^C\r\n")) << run.afterFiller;
}

TEST_F(BreakTest, ABreakIgnoredAtStartStaysIgnoredAndTheRunCompletes) {
  ChildSetup setup;
  setup.ignoreSigint = true;
  const BreakRun run = breakWhileBlocked(setup);
  const support::RunTextCheck check = support::checkRunText(run.afterFiller);
  EXPECT_EQ(check.problem, "");
  EXPECT_TRUE(check.complete);
  EXPECT_EQ(run.result.exitCode(), 0);
}

TEST_F(BreakTest, ABackgroundJobEndsOnABreakAndLeavesTheForegroundsKeys) {
  const support::Pseudoterminal terminal;
  ASSERT_TRUE(terminal.typeAhead("typed ahead\n"));

  ChildSetup setup;
  setup.inputFd = terminal.keyboard();
  setup.session = ChildSetup::Session::backgroundJobOn(terminal.keyboard());
  const BreakRun run = breakWhileBlocked(setup);
  EXPECT_EQ(run.result.exitCode(), 255) << "not stopped by touching the terminal";
  EXPECT_TRUE(run.afterFiller.ends_with("^C\r\n")) << run.afterFiller;
  EXPECT_EQ(terminal.keysWaiting(), 12) << "the keys are the foreground program's";
}

// A background job whose terminal stops jobs that write to it (tostop) is
// stopped at its first write; a break then ends the run, and the ending's
// write is stopped too, as any write of a background job is: only once the
// job is brought to the foreground does ^C reach the terminal. The keys typed
// ahead were the foreground's when the break came, and are kept.
TEST(StoppedJobBreakTest, TheEndingIsStoppedTooAndCompletesInTheForeground) {
  const support::Pseudoterminal terminal;
  termios modes{};
  ASSERT_EQ(::tcgetattr(terminal.keyboard(), &modes), 0);
  modes.c_lflag |= TOSTOP;
  modes.c_lflag &=
      ~ECHO;  // the keys typed ahead are not shown: the terminal shows the ending alone
  ASSERT_EQ(::tcsetattr(terminal.keyboard(), TCSANOW, &modes), 0);
  ASSERT_TRUE(terminal.typeAhead("typed ahead\n"));

  ChildSetup setup;
  setup.inputFd = terminal.keyboard();
  setup.output = ChildSetup::Output::descriptor(terminal.keyboard());
  setup.session = ChildSetup::Session::backgroundJobOn(
      terminal.keyboard(), ChildSetup::Session::WhenStopped::BreakThenBringToTheForeground);
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(result.exitCode(), 255);
  EXPECT_EQ(result.stops, 2) << "stopped at its first write, then at the ending's";
  EXPECT_EQ(support::withoutAddedReturns(terminal.readWritten()), "^C\r\n");
  EXPECT_EQ(terminal.keysWaiting(), 12);
}

// Whether `size` bytes of a run whose text `check` describes end right after
// one of its statements (or before the first).
bool endsOnAStatement(const support::RunTextCheck& check, std::size_t size) {
  constexpr std::size_t kHeader = 2 + 82;
  if (!check.listingComplete) {
    return size == 0 || size == 2 || (size >= kHeader && (size - kHeader) % 3 == 0);
  }
  const std::size_t positions = check.symbols.size();
  const bool found = check.symbols.find("ONE") != std::string::npos;
  std::vector<std::size_t> lengths = {2, 82};
  lengths.insert(lengths.end(), positions, 3);
  lengths.insert(lengths.end(), {2, 2, 82});
  lengths.insert(lengths.end(), positions, 2);
  lengths.insert(lengths.end(),
                 {2, 2, 82, (found ? support::kFoundLine : support::kNotFoundLine).size()});
  std::size_t end = 0;
  for (const std::size_t length : lengths) {
    if (end == size) {
      return true;
    }
    end += length;
  }
  return end == size;
}

// A break at a moment picked at random, into a pipe, a file and a terminal,
// alone or followed microseconds later by a second one: whatever the moments,
// the output is the run's statements, each once and in order (into a pipe or
// a file whole ones; on a terminal what it took), then ^C and a line end,
// with 255; or the whole run alone, with 0, when the break came once the
// output was closed. Only a break before the program set up its handler ends
// it by the signal. The moments are the test's stimulus, not a wait: it waits
// for no state of the program, so it runs under an emulator too.
class AnyMomentTest : public ::testing::TestWithParam<int> {};

TEST_P(AnyMomentTest, ABreakAtAnyMomentLeavesTheRunsStatementsOnceThenCaretC) {
  const int breaks = GetParam();
  enum class Output { Pipe, File, Terminal };
  support::TemporaryDirectory directory;
  std::mt19937 pickDelay(20261223);
  std::map<std::string, int> seen;
  for (const Output output : {Output::Pipe, Output::File, Output::Terminal}) {
    const char* name = output == Output::Pipe   ? "pipe"
                       : output == Output::File ? "file"
                                                : "terminal";
    for (int attempt = 0; attempt < 150; ++attempt) {
      SCOPED_TRACE(std::string(name) + ", attempt " + std::to_string(attempt));
      const support::Pseudoterminal terminal;
      ChildSetup setup;
      setup.extraEnvironment = {"TERM=dumb"};  // no clearing: the text alone
      if (output == Output::File) {
        setup.output = ChildSetup::Output::file(directory.file("out" + std::to_string(attempt)));
      } else if (output == Output::Terminal) {
        setup.output = ChildSetup::Output::descriptor(terminal.keyboard());
      }
      support::Child child(setup);
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int>(300, 1300)(pickDelay)));
      ::kill(child.pid(), SIGINT);
      if (breaks == 2) {
        const auto gap =
            std::chrono::microseconds(std::uniform_int_distribution<int>(1, 20)(pickDelay));
        for (const auto start = std::chrono::steady_clock::now();
             std::chrono::steady_clock::now() - start < gap;) {
        }
        ::kill(child.pid(), SIGINT);
      }
      const ChildResult result = child.finish();
      std::string out = result.out;
      if (output == Output::File) {
        out = support::readFile(setup.output.path());
      } else if (output == Output::Terminal) {
        out = support::withoutAddedReturns(terminal.readWritten());
      }
      ASSERT_EQ(result.err, "");
      if (result.signal() == SIGINT) {
        ASSERT_EQ(out, "") << "a break before the program could take it";
        ++seen["ended by the signal"];
        continue;
      }
      const bool caretC = out.ends_with("^C\r\n");
      const std::string_view text = std::string_view(out).substr(0, out.size() - (caretC ? 4 : 0));
      const support::RunTextCheck check = support::checkRunText(text);
      ASSERT_EQ(check.problem, "") << out;
      if (result.exitCode() == 0) {
        ASSERT_FALSE(caretC);
        ASSERT_TRUE(check.complete) << out;
        ++seen["complete"];
        continue;
      }
      ASSERT_EQ(result.exitCode(), 255);
      ASSERT_TRUE(caretC) << "a break once the output is closed changes nothing: " << out;
      if (output != Output::Terminal) {
        ASSERT_TRUE(endsOnAStatement(check, text.size())) << out;
      }
      ++seen[std::string(name) + ": " +
             (check.complete ? "whole run, then ^C" : "part of the run, then ^C")];
    }
  }
  for (const auto& [outcome, count] : seen) {
    std::printf("%4d  %s\n", count, outcome.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Breaks, AnyMomentTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "One" : "TwoInARow"; });

// A break at a chosen instruction, under gdb: as the flush's write is
// called, and once the program has begun to exit, its output closed, which a
// break no longer changes. The standard input is a file open for writing too,
// which the break must not touch.
struct GdbBreakCase {
  const char* name;
  const char* breakpoint;
  int status;       // 255: the whole run is followed by ^C
  bool fullDevice;  // the output is /dev/full: the run fails, and the break comes after
};

// How gdb tells that the program exited with `status`.
std::string gdbExit(int status) {
  char text[32];
  std::snprintf(text, sizeof text, "exited with code 0%o]", static_cast<unsigned>(status));
  return status == 0 ? "exited normally]" : text;
}

void PrintTo(const GdbBreakCase& breakCase, std::ostream* out) {
  *out << breakCase.name;
}

class BreakUnderGdbTest : public ::testing::TestWithParam<GdbBreakCase> {
 protected:
  void SetUp() override {
    support::skipWhenEmulated("gdb cannot stop the target's program inside the emulator");
    if (IsSkipped()) {
      return;
    }
    if (!support::toolFound(SYMBOLS_GDB)) {
      support::skipOrFailUnderCi("gdb is not installed: no break at a chosen instruction");
    }
  }
};

TEST_P(BreakUnderGdbTest, TheWholeRunOnceAndNothingElseTouched) {
  support::TemporaryDirectory directory;
  const std::string input = directory.file("input");
  const std::string output = directory.file("output");
  const std::string error = directory.file("error");
  support::writeFile(input, "keep");
  const bool failing = GetParam().fullDevice;
  // The breakpoint may wait for the C library, which a dynamic build loads later.
  ChildSetup setup;
  setup.launcher = {
      SYMBOLS_GDB, "-q",
      "-batch",    "-nx",
      "-ex",       "set breakpoint pending on",
      "-ex",       std::string("break ") + GetParam().breakpoint,
      "-ex",       "run 0<>" + input + " >" + (failing ? "/dev/full" : output) + " 2>" + error,
      "-ex",       "delete",
      "-ex",       "signal SIGINT",
      "--args"};
  // LeakSanitizer, in the sanitized build, cannot run under a debugger.
  setup.extraEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(support::readFile(input), "keep");
  ASSERT_NE(result.out.find(gdbExit(GetParam().status)), std::string::npos) << result.out;
  if (failing) {
    // The status stays the failure's, and nothing follows the report.
    EXPECT_EQ(support::readFile(error), "Runtime error 110 at 0001:0001.\r\n");
    return;
  }
  EXPECT_EQ(support::readFile(error), "");
  std::string text = support::readFile(output);
  if (GetParam().status == 255) {
    ASSERT_TRUE(text.ends_with("^C\r\n")) << text;
    text.resize(text.size() - 4);
  }
  EXPECT_TRUE(support::checkRunText(text).complete) << text;
}

INSTANTIATE_TEST_SUITE_P(Instructions, BreakUnderGdbTest,
                         ::testing::Values(GdbBreakCase{"AsTheRunsWriteIsCalled", "write", 255,
                                                        false},
                                           GdbBreakCase{"AsTheProgramExits", "exit", 0, false},
                                           GdbBreakCase{"AsAFailedRunExits", "exit", 110, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed ahead on a terminal: the program's own controlling terminal, in
// whose foreground it runs, loses them to a break, whichever standard
// descriptor is that terminal; a terminal that is not the program's (as for
// `setsid symbols`) keeps them for whoever it belongs to.
struct TypedAheadCase {
  const char* name;
  bool input;        // the terminal is the standard input; else the standard error
  bool controlling;  // it is the program's controlling terminal
};

void PrintTo(const TypedAheadCase& typedAhead, std::ostream* out) {
  *out << typedAhead.name;
}

class TypedAheadTest : public BreakTest, public ::testing::WithParamInterface<TypedAheadCase> {};

TEST_P(TypedAheadTest, ABreakDiscardsKeysOnlyOnTheProgramsOwnTerminal) {
  const TypedAheadCase& typedAhead = GetParam();
  const support::Pseudoterminal terminal;
  const int keyboard = terminal.keyboard();
  ASSERT_TRUE(terminal.typeAhead("typed ahead\n"));
  ASSERT_EQ(terminal.keysWaiting(), 12) << "the keys wait on the terminal";

  ChildSetup setup;
  if (typedAhead.input) {
    setup.inputFd = keyboard;
  } else {
    setup.errorFd = keyboard;
  }
  if (typedAhead.controlling) {
    setup.session = ChildSetup::Session::leaderOn(keyboard);
  }
  const BreakRun run = breakWhileBlocked(setup);
  EXPECT_EQ(run.result.exitCode(), 255);
  EXPECT_EQ(terminal.keysWaiting(), typedAhead.controlling ? 0 : 12);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TypedAheadTest,
    ::testing::Values(TypedAheadCase{"ItsControllingTerminal", true, true},
                      TypedAheadCase{"ItsControllingTerminalAsTheStandardError", false, true},
                      TypedAheadCase{"AnotherSessionsTerminal", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A break that comes as the system refuses the run's write changes nothing:
// the report, the failure's code, and the run written once, not again after
// the refusal.
TEST(RefusedWriteTest, ABreakInTheRefusedWriteLeavesTheFailure) {
  support::skipWithoutDevice("/dev/full");
  if (!IsSkipped()) {
    support::needStrace("no break can be placed in the refused write");
  }
  if (IsSkipped()) {
    return;
  }
  support::TemporaryDirectory directory;
  ChildSetup setup;
  setup.output = ChildSetup::Output::file("/dev/full");
  setup.launcher = support::underStrace(
      directory.file("trace"),
      {"write:signal=SIGINT:when=" + std::to_string(support::callsBeforeTheRun()["write"] + 1)});
  setup.extraEnvironment = {"TERM=dumb", "ASAN_OPTIONS=detect_leaks=0"};
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(result.err, "Runtime error 110 at 0001:0001.\r\n");
  EXPECT_EQ(result.exitCode(), 110) << "signal " << result.signal();
  const std::string log = support::readFile(directory.file("trace"));
  // The report is offered to the output first, then to the standard error.
  const std::vector<std::string> writes = support::writesToStandardOutput(log);
  EXPECT_EQ(std::count_if(writes.begin(), writes.end(),
                          [](const std::string& write) {
                            return !write.starts_with("write(1, \"Runtime error");
                          }),
            1)
      << log;
}

}  // namespace
}  // namespace symbols
