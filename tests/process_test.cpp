// The built program run as a real process: through a pipe, into faults, and
// under Ctrl-Break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/descriptors.h"
#include "tests/support/files.h"
#include "tests/support/run_text.h"
#include "tests/support/system_calls.h"
#include "tests/support/test_tools.h"

namespace symbols {
namespace {

using support::ChildResult;
using support::ChildSetup;
using support::runSymbols;

void expectWholeRun(const ChildResult& result) {
  EXPECT_EQ(result.exitCode(), 0);
  EXPECT_EQ(result.err, "");
  const support::RunTextCheck check = support::checkRunText(result.out);
  EXPECT_EQ(check.problem, "");
  EXPECT_TRUE(check.complete) << "a run cut short: " << result.out.size() << " bytes";
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "no screen to clear in a pipe";
}

TEST(ProgramTest, EveryRunThroughAPipeIsOneWholeRun) {
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    expectWholeRun(runSymbols());
  }
}

TEST(ProgramTest, ArgumentsAndEnvironmentChangeNothing) {
  ChildSetup setup;
  setup.arguments = {"--help", "-n", "5"};
  setup.extraEnvironment = {"TERM=xterm", "COLUMNS=20", "LANG=C.UTF-8"};
  expectWholeRun(runSymbols(setup));
}

TEST(ProgramTest, RunsStartedBackToBackAllDifferAndUseEverySymbol) {
  std::set<std::string> outputs;
  std::set<char> symbolsSeen;
  std::set<std::size_t> lengths;
  for (int run = 0; run < 300; ++run) {
    const ChildResult result = runSymbols();
    ASSERT_EQ(result.exitCode(), 0);
    const support::RunTextCheck check = support::checkRunText(result.out);
    ASSERT_TRUE(check.complete) << check.problem;
    symbolsSeen.insert(check.symbols.begin(), check.symbols.end());
    lengths.insert(check.symbols.size());
    outputs.insert(result.out);
  }
  EXPECT_EQ(outputs.size(), 300U);
  const std::string allSymbols = "*+012345678ABCDEFGHIJKLMNOPQRSTUVWXY";
  EXPECT_EQ(std::string(symbolsSeen.begin(), symbolsSeen.end()), allSymbols);
  EXPECT_GT(lengths.size(), 50U) << "row lengths spread over the range";
}

// How the program hands its text over, counted by strace: the write calls on
// its standard output. The standard error is given the other kind of
// descriptor, so that deciding by it instead shows.
struct WriteCountCase {
  const char* name;
  ChildSetup::Output output;
  bool terminalOutput;  // the standard output is a pseudo-terminal
};

void PrintTo(const WriteCountCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class WriteCountTest : public ::testing::TestWithParam<WriteCountCase> {
 protected:
  void SetUp() override {
    support::skipWhenEmulated("strace would trace the emulator, not the program");
    if (IsSkipped()) {
      return;
    }
    if (!support::toolFound(SYMBOLS_STRACE)) {
      support::skipOrFailUnderCi("strace is not installed: the write calls cannot be counted");
    }
  }
};

// The write calls on descriptor 1 in a strace log of the write calls.
std::vector<std::string> writesToStandardOutput(const std::string& log) {
  std::vector<std::string> writes;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("write(1, ")) {
      writes.push_back(line);
    }
  }
  return writes;
}

TEST_P(WriteCountTest, OneWriteARunOffTheTerminalAndOneAStatementOnIt) {
  const std::string strace = SYMBOLS_STRACE;
  const WriteCountCase& handOver = GetParam();
  support::TemporaryDirectory directory;
  const support::Pseudoterminal terminal;
  ChildSetup setup;
  setup.launcher = {strace, "-qq",         "-e", "trace=write,close",
                    "-e",   "signal=none", "-o", directory.file("trace")};
  // LeakSanitizer, in the sanitized build, cannot run under a tracer.
  setup.extraEnvironment = {"TERM=xterm", "ASAN_OPTIONS=detect_leaks=0"};
  setup.output = handOver.output;
  setup.outputPath = directory.file("out");
  if (handOver.terminalOutput) {
    setup.outputFd = terminal.keyboard();
  } else {
    setup.errorFd = terminal.keyboard();
  }
  const ChildResult result = runSymbols(setup);
  ASSERT_EQ(result.exitCode(), 0);

  std::string text = handOver.output == ChildSetup::Output::Path
                         ? support::readFile(setup.outputPath)
                         : result.out;
  if (handOver.terminalOutput) {
    text = support::withoutAddedReturns(terminal.readAvailable());
    ASSERT_TRUE(text.starts_with(support::kScreenClearing)) << "a terminal's screen is cleared";
    text.erase(0, support::kScreenClearing.size());
  }
  const support::RunTextCheck check = support::checkRunText(text);
  ASSERT_TRUE(check.complete) << check.problem;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);

  const std::size_t statements = support::runStatements(check.symbols).size();
  const std::string trace = support::readFile(directory.file("trace"));
  EXPECT_EQ(writesToStandardOutput(trace).size(), handOver.terminalOutput ? statements : 1U);
  // Closed and checked once the run is complete, after its last write.
  const std::size_t close = trace.find("\nclose(1) ");
  ASSERT_NE(close, std::string::npos) << trace;
  EXPECT_EQ(trace.substr(close, trace.find('\n', close + 1) - close).substr(0, 9), "\nclose(1)");
  EXPECT_TRUE(trace.substr(0, trace.find('\n', close + 1)).ends_with("= 0")) << trace;
  EXPECT_GT(close, trace.rfind("write(1, ")) << "after the last write";
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteCountTest,
                         ::testing::Values(WriteCountCase{"File", ChildSetup::Output::Path, false},
                                           WriteCountCase{"Pipe", ChildSetup::Output::Pipe, false},
                                           WriteCountCase{"Terminal",
                                                          ChildSetup::Output::Descriptor, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The code in `err`, which must be exactly one failure report line.
int reportedCode(const std::string& err) {
  const std::string_view head = "Runtime error ";
  const bool wellFormed =
      err.size() == 33 && err.starts_with(head) && err.substr(17, 4) == " at " && err[25] == ':' &&
      err.ends_with(".\r\n") && std::all_of(err.begin() + 14, err.begin() + 17, ::isdigit) &&
      std::all_of(err.begin() + 21, err.begin() + 30, [](char c) {
        return c == ':' || std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
      });
  if (!wellFormed) {
    ADD_FAILURE() << "not one failure report: [" << err << "]";
    return -1;
  }
  return std::stoi(err.substr(14, 3));
}

struct FaultCase {
  const char* name;
  ChildSetup setup;
  int code;
};

void PrintTo(const FaultCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

ChildSetup outputTo(ChildSetup::Output output, const char* path = "") {
  ChildSetup setup;
  setup.output = output;
  setup.outputPath = path;
  setup.ignoreSigpipe = true;
  return setup;
}

class OutputFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    if (GetParam().setup.output == ChildSetup::Output::Path) {
      support::skipWithoutDevice(GetParam().setup.outputPath.c_str());
    }
  }
};

TEST_P(OutputFaultTest, TheFirstStatementFailsWithOneReportOnTheStandardError) {
  const ChildResult result = runSymbols(GetParam().setup);
  EXPECT_EQ(result.err, "Runtime error " + std::to_string(GetParam().code) + " at 0001:0001.\r\n");
  EXPECT_EQ(result.exitCode(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputFaultTest,
    ::testing::Values(FaultCase{"Closed", outputTo(ChildSetup::Output::Closed), 105},
                      FaultCase{"ReadOnly", outputTo(ChildSetup::Output::ReadOnly), 105},
                      FaultCase{"FullDevice", outputTo(ChildSetup::Output::Path, "/dev/full"), 110},
                      FaultCase{"BrokenPipeWithSigpipeIgnored",
                                outputTo(ChildSetup::Output::PipeWithoutReader), 113}),
    [](const auto& info) { return std::string(info.param.name); });

// With the standard error a pipe whose reader is gone too, and SIGPIPE at its
// default (but where the output's own broken pipe is the fault), the report is
// lost, but the program still ends with the code.
TEST_P(OutputFaultTest, AReportNobodyReadsStillEndsWithTheCode) {
  const int deadError = support::pipeWithoutReader();
  ASSERT_GE(deadError, 0);
  ChildSetup setup = GetParam().setup;
  setup.ignoreSigpipe = setup.output == ChildSetup::Output::PipeWithoutReader;
  setup.errorFd = deadError;
  const ChildResult result = runSymbols(setup);
  ::close(deadError);
  EXPECT_EQ(result.exitCode(), GetParam().code) << "signal " << result.signal();
}

TEST(FileSizeLimitTest, WithNobodyReadingTheReportStillEndsWith111) {
  support::TemporaryDirectory directory;
  const int deadError = support::pipeWithoutReader();
  ASSERT_GE(deadError, 0);
  ChildSetup setup;
  setup.output = ChildSetup::Output::Path;
  setup.outputPath = directory.file("out");
  setup.fileSizeLimit = 100;
  setup.errorFd = deadError;
  const ChildResult result = runSymbols(setup);
  ::close(deadError);
  EXPECT_EQ(result.exitCode(), 111) << "signal " << result.signal();
  EXPECT_EQ(support::readFile(setup.outputPath).size(), 100U);
}

TEST(BrokenPipeTest, EndsTheProgramQuietlyBySigpipe) {
  ChildSetup setup;
  setup.output = ChildSetup::Output::PipeWithoutReader;
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(result.signal(), SIGPIPE);
  EXPECT_EQ(result.err, "");
}

// strace places a fault or a signal at a chosen system call of the program, so
// that a test meets an exact moment. Skips under an emulator, whose calls
// strace would see, and without strace (failing under CI).
void needStrace(const std::string& why) {
  support::skipWhenEmulated("strace would trace the emulator, not the program");
  if (!::testing::Test::IsSkipped() && !support::toolFound(SYMBOLS_STRACE)) {
    support::skipOrFailUnderCi("strace is not installed: " + why);
  }
}

// The calls the placing tests count and place things at.
#ifdef SYS_poll
constexpr const char* kPoll = "poll";
#else
constexpr const char* kPoll = "ppoll";
#endif
const std::string kPlacedCalls = std::string("write,close,rt_sigreturn,") + kPoll;

// A launcher that runs the program under strace, which logs the calls in
// kPlacedCalls to `log` and makes each of `injections` (strace's inject
// option, such as "close:error=EIO:when=9").
std::vector<std::string> underStrace(const std::string& log,
                                     const std::vector<std::string>& injections = {}) {
  std::vector<std::string> launcher = {SYMBOLS_STRACE, "-qq",         "-e", "trace=" + kPlacedCalls,
                                       "-e",           "signal=none", "-o", log};
  for (const std::string& injection : injections) {
    launcher.insert(launcher.end(), {"-e", "inject=" + injection});
  }
  return launcher;
}

// How many calls of each kind a strace log shows before its first line that
// starts with `line`. strace counts a call from the process's start on, the
// dynamic loader's and a sanitizer's calls too: the tests count them in a run
// without faults, and the same program makes the same ones again.
std::map<std::string, int> callsBefore(const std::string& log, std::string_view line) {
  std::map<std::string, int> calls;
  std::istringstream lines(log);
  for (std::string call; std::getline(lines, call) && !call.starts_with(line);) {
    ++calls[call.substr(0, call.find('('))];
  }
  return calls;
}

// The calls the program makes before its first write to its standard output,
// the run's own first write: counted in a run under strace into a pipe.
std::map<std::string, int> callsBeforeTheRun() {
  support::TemporaryDirectory directory;
  ChildSetup setup;
  setup.launcher = underStrace(directory.file("trace"));
  // LeakSanitizer, in the sanitized build, cannot run under a tracer.
  setup.extraEnvironment = {"TERM=dumb", "ASAN_OPTIONS=detect_leaks=0"};
  EXPECT_EQ(runSymbols(setup).exitCode(), 0);
  const std::string log = support::readFile(directory.file("trace"));
  EXPECT_NE(("\n" + log).find("\nwrite(1, "), std::string::npos) << log;
  return callsBefore(log, "write(1, ");
}

// strace makes the program's close of descriptor 1 fail with EIO without
// doing it, as a system may refuse a close before it does anything: the
// descriptor stays open. The run went out before the close; the report goes
// to the standard error, and nothing more to the output, whichever break
// comes with the failure. Only that one close fails (a dynamic loader closes
// files of its own first).
struct FailedCloseCase {
  const char* name;
  bool breakInTheClose;  // a SIGINT comes as the close is called
  bool breakAfter;       // a SIGINT comes as the report is written, after the failed close
};

void PrintTo(const FailedCloseCase& closeCase, std::ostream* out) {
  *out << closeCase.name;
}

class FailedCloseTest : public ::testing::TestWithParam<FailedCloseCase> {
 protected:
  void SetUp() override { needStrace("no close can be made to fail"); }
};

TEST_P(FailedCloseTest, IsReportedOnTheStandardErrorAndTheOutputGetsNothingMore) {
  support::TemporaryDirectory directory;
  ChildSetup setup;
  setup.launcher = underStrace(directory.file("trace"));
  setup.extraEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};
  ASSERT_EQ(runSymbols(setup).exitCode(), 0);
  const std::string log = support::readFile(directory.file("trace"));
  ASSERT_NE(("\n" + log).find("\nclose(1)"), std::string::npos)
      << "the program closes its standard output";
  std::map<std::string, int> before = callsBefore(log, "close(1)");
  ASSERT_GT(before["write"], 0) << "after the run's write";

  const int close = before["close"] + 1;
  std::vector<std::string> injections = {
      "close:error=EIO:" + std::string(GetParam().breakInTheClose ? "signal=SIGINT:" : "") +
      "when=" + std::to_string(close)};
  if (GetParam().breakAfter) {
    injections.push_back("write:signal=SIGINT:when=" + std::to_string(before["write"] + 1));
  }
  setup.launcher = underStrace(directory.file("trace"), injections);
  const ChildResult result = runSymbols(setup);
  const support::RunTextCheck check = support::checkRunText(result.out);
  EXPECT_TRUE(check.complete) << check.problem << ": the output holds the run and nothing else";
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error 112 at 000B:%04zX.\r\n",
                support::runStatements(check.symbols).size());
  EXPECT_EQ(result.err, report);
  EXPECT_EQ(result.exitCode(), 112);
}

INSTANTIATE_TEST_SUITE_P(Breaks, FailedCloseTest,
                         ::testing::Values(FailedCloseCase{"WithoutABreak", false, false},
                                           FailedCloseCase{"WithABreakInTheClose", true, false},
                                           FailedCloseCase{"WithABreakAfterIt", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A break that comes as the system refuses the run's write changes nothing:
// the report, the failure's code, and the run written once, not again after
// the refusal.
TEST(RefusedWriteTest, ABreakInTheRefusedWriteLeavesTheFailure) {
  support::skipWithoutDevice("/dev/full");
  if (!IsSkipped()) {
    needStrace("no break can be placed in the refused write");
  }
  if (IsSkipped()) {
    return;
  }
  support::TemporaryDirectory directory;
  ChildSetup setup;
  setup.output = ChildSetup::Output::Path;
  setup.outputPath = "/dev/full";
  setup.launcher =
      underStrace(directory.file("trace"),
                  {"write:signal=SIGINT:when=" + std::to_string(callsBeforeTheRun()["write"] + 1)});
  setup.extraEnvironment = {"TERM=dumb", "ASAN_OPTIONS=detect_leaks=0"};
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(result.err, "Runtime error 110 at 0001:0001.\r\n");
  EXPECT_EQ(result.exitCode(), 110) << "signal " << result.signal();
  const std::string log = support::readFile(directory.file("trace"));
  std::istringstream lines(log);
  int runWrites = 0;  // the report is offered to the output first, then to the standard error
  for (std::string line; std::getline(lines, line);) {
    runWrites += line.starts_with("write(1, ") && !line.starts_with("write(1, \"Runtime error");
  }
  EXPECT_EQ(runWrites, 1) << log;
}

// What a run may report when the system accepts `accepted` bytes of it, as
// SSSS:NNNN: the place of the statement holding the first byte refused, and
// its number. Where the
// kept text stops right after a code that may have been the listing's last,
// that statement is another code or the line end after the listing.
std::vector<std::string> reportsAfter(std::size_t accepted, const support::RunTextCheck& check) {
  std::vector<support::RunStatement> statements = support::runStatements(check.symbols);
  if (!check.listingComplete) {
    // The empty line, the rule, the codes listed so far, and a code not known
    // yet, three bytes as every code.
    statements.resize(2 + check.symbols.size());
    statements.push_back({0x3, std::string(3, ' ')});
  }
  const auto placeAndNumber = [](int place, std::size_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(place),
                  static_cast<unsigned>(number));
    return std::string(text);
  };
  std::size_t end = 0;
  for (std::size_t number = 1; number <= statements.size(); ++number) {
    end += statements[number - 1].text.size();
    if (accepted < end) {
      std::vector<std::string> reports = {placeAndNumber(statements[number - 1].place, number)};
      if (check.listingMayHaveEnded && number == statements.size()) {
        reports.push_back(placeAndNumber(4, number));
      }
      return reports;
    }
  }
  return {};
}

// The place and number in a report line such as
// "Runtime error 111 at 0003:0020.\r\n": "0003:0020".
std::string reportedPlaceAndNumber(const std::string& report) {
  const std::size_t at = report.find(" at ");
  return at == std::string::npos ? "" : report.substr(at + 4, 9);
}

// With SIGXFSZ at its default, as a shell leaves it: the limit is a write error.
TEST(FileSizeLimitTest, KeepsExactlyTheAcceptedBytesAndReportsWhereItCut) {
  support::TemporaryDirectory directory;
  std::mt19937 pickLimit(20261222);
  int listingCuts = 0;
  int rowCuts = 0;
  for (int attempt = 0; attempt < 400 && (listingCuts < 3 || rowCuts < 3); ++attempt) {
    const auto limit = std::uniform_int_distribution<std::size_t>(85, 1550)(pickLimit);
    SCOPED_TRACE("limit " + std::to_string(limit));
    ChildSetup setup = outputTo(ChildSetup::Output::Path);
    setup.outputPath = directory.file("out");
    setup.fileSizeLimit = limit;
    const ChildResult result = runSymbols(setup);
    const std::string written = support::readFile(setup.outputPath);
    const support::RunTextCheck check = support::checkRunText(written);
    ASSERT_EQ(check.problem, "");
    if (check.complete) {
      ASSERT_EQ(result.exitCode(), 0) << "the run fitted under the limit";
      continue;
    }
    ASSERT_EQ(written.size(), limit) << "every byte the system accepted is kept";
    ASSERT_EQ(reportedCode(result.err), 111);
    ASSERT_EQ(result.exitCode(), 111);
    const std::string placeAndNumber = reportedPlaceAndNumber(result.err);
    const std::vector<std::string> reports = reportsAfter(limit, check);
    EXPECT_NE(std::find(reports.begin(), reports.end(), placeAndNumber), reports.end())
        << result.err << "expected " << ::testing::PrintToString(reports);
    listingCuts += placeAndNumber.starts_with("0003:") ? 1 : 0;
    rowCuts += placeAndNumber.starts_with("0007:") ? 1 : 0;
  }
  EXPECT_GE(listingCuts, 3);
  EXPECT_GE(rowCuts, 3);
}

// The break tests wait for the program to block in a write, which takes the
// right to look at a child's system calls, and a kernel that shows the
// program's own.
class BreakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::skipWhenEmulated(
        "/proc/PID/syscall and SigCgt show the emulator's own system calls and handlers, so the "
        "program's blocked write and its taken break cannot be waited for");
    if (IsSkipped()) {
      return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::pause();
      ::_exit(0);
    }
    const bool visible = support::systemCallsVisible(child);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    if (!visible) {
      support::skipOrFailUnderCi(
          "no right to look at a child's system calls: its blocked write cannot be waited for");
    }
  }
};

struct BreakRun {
  ChildResult result;
  std::string afterFiller;
};

// The program started with a full pipe as its standard output, held in its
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
    setup.output = ChildSetup::Output::Descriptor;
    setup.outputFd = pipe_.writeEnd();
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
  const std::string drained = blocked.pipe().read(std::string::npos, 10000);
  BreakRun run{blocked.child().finish(), ""};
  const std::size_t filler = blocked.pipe().fillerSize();
  EXPECT_GE(drained.size(), filler);
  run.afterFiller = drained.substr(std::min(drained.size(), filler));
  return run;
}

TEST_F(BreakTest, ABreakDuringTheRunsOneWriteLosesNothingAndEndsWithCaretC) {
  const BreakRun run = breakWhileBlocked({});
  // The interrupted write took nothing of the run; the program writes the
  // whole of it once the pipe has room, then ^C.
  ASSERT_TRUE(run.afterFiller.ends_with("^C\r\n")) << run.afterFiller;
  const support::RunTextCheck check = support::checkRunText(
      std::string_view(run.afterFiller).substr(0, run.afterFiller.size() - 4));
  EXPECT_EQ(check.problem, "");
  EXPECT_TRUE(check.complete);
  EXPECT_EQ(run.result.exitCode(), 255);
  EXPECT_EQ(run.result.err, "") << "no failure report after Ctrl-Break";
}

// The writer's write of the run's rest is stuck on the full pipe, having taken
// nothing: a second break ends the program at once, with 255, not by the signal.
TEST_F(BreakTest, ASecondBreakWhileTheFirstOnesWriteIsStuckEndsTheProgramAtOnce) {
  BlockedOnFullPipe blocked({});
  const pid_t program = blocked.child().pid();
  ::kill(program, SIGINT);
  ASSERT_TRUE(support::waitUntilTaken(program, SIGINT, 10)) << "the break was taken";
  ASSERT_TRUE(support::waitUntilBlockedInWrite(program, 10)) << "stuck writing the run's rest";
  ::kill(program, SIGINT);
  const ChildResult result = blocked.child().finish();
  EXPECT_EQ(result.signal(), 0);
  EXPECT_EQ(result.exitCode(), 255);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(blocked.pipe().read(std::string::npos, 10000).size(), blocked.pipe().fillerSize())
      << "nothing written after the stuck write";
}

// An output that takes nothing: a full pipe nobody reads, or a terminal whose
// output the user stopped with Ctrl-S. The program's first write waits there.
class StuckOutput {
 public:
  enum class Kind { FullPipe, StoppedTerminal };

  explicit StuckOutput(Kind kind) : kind_(kind) {
    if (kind_ == Kind::StoppedTerminal) {
      EXPECT_TRUE(terminal_.stopOutput()) << "Ctrl-S did not stop the terminal's output";
    }
  }

  // `setup` writing to it, with no screen to clear: the text alone.
  ChildSetup& into(ChildSetup& setup) const {
    setup.output = ChildSetup::Output::Descriptor;
    setup.outputFd = kind_ == Kind::FullPipe ? pipe_.writeEnd() : terminal_.keyboard();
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
      const std::string all = pipe_.read(std::string::npos, 10000);
      EXPECT_GE(all.size(), pipe_.fillerSize());
      return all.substr(std::min(all.size(), pipe_.fillerSize()));
    }
    terminal_.resumeOutput();
    EXPECT_EQ(::write(terminal_.keyboard(), "\x01", 1), 1);
    std::string all = terminal_.readUntil("\x01");
    EXPECT_TRUE(all.ends_with('\x01'));
    return all.substr(0, all.size() - 1);
  }

 private:
  Kind kind_;
  support::FullPipe pipe_;
  support::Pseudoterminal terminal_;
};

// Two breaks or more on an output that takes nothing, each placed by strace at
// a system call: the first as the run's first write is called, the later ones
// while the first is handled (as its handler returns), after it but before
// the ending's write (as the program asks whether the output has room), or as
// the ending's write is called. Whenever the later one comes, the program ends
// at once, with 255, not by the signal, and writes nothing more.
struct StuckBreakCase {
  const char* name;
  StuckOutput::Kind output;
  // Where the breaks come: a call and its number, counted from the run's
  // first write on.
  std::vector<std::pair<std::string, int>> breaks;
};

void PrintTo(const StuckBreakCase& breakCase, std::ostream* out) {
  *out << breakCase.name;
}

class StuckBreakTest : public ::testing::TestWithParam<StuckBreakCase> {
 protected:
  void SetUp() override { needStrace("no break can be placed at a chosen system call"); }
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

TEST_P(StuckBreakTest, ALaterBreakEndsTheProgramAt255WritingNothingMore) {
  const StuckBreakCase& breakCase = GetParam();
  const std::map<std::string, int> before = callsBeforeTheRun();
  support::TemporaryDirectory directory;
  StuckOutput stuck(breakCase.output);
  ChildSetup setup;
  setup.launcher = underStrace(directory.file("trace"), breaksAt(breakCase.breaks, before));
  setup.extraEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};
  support::Child child(stuck.into(setup));
  stuck.started();
  // Ends by itself: a program that waits for room is killed after 30 seconds.
  const ChildResult result = child.finish();
  EXPECT_EQ(result.signal(), 0);
  EXPECT_EQ(result.exitCode(), 255);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(stuck.writtenAfterTheEnd(), "") << "nothing into the stuck output";
}

constexpr auto kFullPipe = StuckOutput::Kind::FullPipe;
constexpr auto kStoppedTerminal = StuckOutput::Kind::StoppedTerminal;

INSTANTIATE_TEST_SUITE_P(
    Moments, StuckBreakTest,
    ::testing::Values(
        StuckBreakCase{
            "SecondWhileTheFirstIsHandled", kFullPipe, {{"write", 1}, {"rt_sigreturn", 1}}},
        StuckBreakCase{"SecondBeforeTheEndingsWrite", kFullPipe, {{"write", 1}, {kPoll, 1}}},
        StuckBreakCase{"SecondAsTheEndingsWriteIsCalled", kFullPipe, {{"write", 1}, {"write", 2}}},
        StuckBreakCase{"ThirdBeforeTheEndingsWrite",
                       kFullPipe,
                       {{"write", 1}, {"rt_sigreturn", 1}, {kPoll, 1}}},
        StuckBreakCase{"SecondWhileTheFirstIsHandledOnAStoppedTerminal",
                       kStoppedTerminal,
                       {{"write", 1}, {"rt_sigreturn", 1}}},
        StuckBreakCase{"SecondBeforeTheEndingsWriteOnAStoppedTerminal",
                       kStoppedTerminal,
                       {{"write", 1}, {kPoll, 1}}},
        StuckBreakCase{"SecondAsTheEndingsWriteIsCalledOnAStoppedTerminal",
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
  ASSERT_EQ(::write(terminal.typist(), "typed ahead\n", 12), 12);
  pollfd typed{terminal.keyboard(), POLLIN, 0};
  ASSERT_EQ(::poll(&typed, 1, 5000), 1);

  ChildSetup setup;
  setup.inputFd = terminal.keyboard();
  setup.backgroundJob = true;
  const BreakRun run = breakWhileBlocked(setup);
  EXPECT_EQ(run.result.exitCode(), 255) << "not stopped by touching the terminal";
  EXPECT_TRUE(run.afterFiller.ends_with("^C\r\n")) << run.afterFiller;
  int waiting = 0;
  ::ioctl(terminal.keyboard(), FIONREAD, &waiting);
  EXPECT_EQ(waiting, 12) << "the keys are the foreground program's";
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
      ~ECHO;  // the keys typed ahead are not shown: the terminal holds the ending alone
  ASSERT_EQ(::tcsetattr(terminal.keyboard(), TCSANOW, &modes), 0);
  ASSERT_EQ(::write(terminal.typist(), "typed ahead\n", 12), 12);
  pollfd typed{terminal.keyboard(), POLLIN, 0};
  ASSERT_EQ(::poll(&typed, 1, 5000), 1);

  ChildSetup setup;
  setup.inputFd = terminal.keyboard();
  setup.output = ChildSetup::Output::Descriptor;
  setup.outputFd = terminal.keyboard();
  setup.backgroundJob = true;
  setup.breakWhenStopped = true;
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(result.exitCode(), 255);
  EXPECT_EQ(result.stops, 2) << "stopped at its first write, then at the ending's";
  EXPECT_EQ(support::withoutAddedReturns(terminal.readUntil("^C\r\r\n")), "^C\r\n");
  int waiting = 0;
  ::ioctl(terminal.keyboard(), FIONREAD, &waiting);
  EXPECT_EQ(waiting, 12);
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
// a file whole ones; on a terminal what it accepted), then ^C and a line end,
// with 255; or the whole run alone, with 0, when the break came once the
// output was closed. Only a break before the program set up its handler ends
// it by the signal. The
// moments are the test's stimulus, not a wait.
// It waits for no state of the program, so it runs under an emulator too.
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
        setup.output = ChildSetup::Output::Path;
        setup.outputPath = directory.file("out" + std::to_string(attempt));
      } else if (output == Output::Terminal) {
        setup.output = ChildSetup::Output::Descriptor;
        setup.outputFd = terminal.keyboard();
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
        out = support::readFile(setup.outputPath);
      } else if (output == Output::Terminal) {
        // A byte written after the program's end arrives after all it wrote.
        ASSERT_EQ(::write(terminal.keyboard(), "\x01", 1), 1);
        out = support::withoutAddedReturns(terminal.readUntil("\x01"));
        ASSERT_TRUE(out.ends_with('\x01'));
        out.pop_back();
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
      ++seen[std::string(name) + ": " + (check.complete ? "whole run, then ^C" : "cut, ^C")];
    }
  }
  for (const auto& [outcome, count] : seen) {
    std::printf("%4d  %s\n", count, outcome.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Breaks, AnyMomentTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "One" : "TwoInARow"; });

// A break at a chosen instruction, under gdb: as the hand-over's write is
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
  ASSERT_EQ(::write(terminal.typist(), "typed ahead\n", 12), 12);
  pollfd typed{keyboard, POLLIN, 0};
  ASSERT_EQ(::poll(&typed, 1, 5000), 1);
  int waiting = 0;
  ::ioctl(keyboard, FIONREAD, &waiting);
  ASSERT_EQ(waiting, 12) << "the keys wait on the terminal";

  ChildSetup setup;
  if (typedAhead.input) {
    setup.inputFd = keyboard;
  } else {
    setup.errorFd = keyboard;
    setup.terminalFd = keyboard;
  }
  setup.controllingTerminal = typedAhead.controlling;
  const BreakRun run = breakWhileBlocked(setup);
  EXPECT_EQ(run.result.exitCode(), 255);
  ::ioctl(keyboard, FIONREAD, &waiting);
  EXPECT_EQ(waiting, typedAhead.controlling ? 0 : 12);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TypedAheadTest,
    ::testing::Values(TypedAheadCase{"ItsControllingTerminal", true, true},
                      TypedAheadCase{"ItsControllingTerminalAsTheStandardError", false, true},
                      TypedAheadCase{"AnotherSessionsTerminal", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
