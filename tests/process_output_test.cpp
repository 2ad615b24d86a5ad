// The built program run as a real process: whole runs through a pipe, the
// write calls it flushes its text with, and its faults: an output that is
// closed, read-only, full or a broken pipe, a file size limit, a failed close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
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

void expectWholeRun(const ChildResult& result) {
  EXPECT_EQ(result.exitCode(), 0);
  EXPECT_EQ(result.err, "");
  const support::RunTextCheck check = support::checkRunText(result.out);
  EXPECT_EQ(check.problem, "");
  EXPECT_TRUE(check.complete) << "an incomplete run: " << result.out.size() << " bytes";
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

// How the program flushes its text, counted by strace: the write calls on
// its standard output. The standard error is given the other kind of
// descriptor, so that deciding by it instead shows.
enum class WriteCountOutput { File, Pipe, Terminal };  // the terminal a pseudo-terminal

struct WriteCountCase {
  const char* name;
  WriteCountOutput output;
};

void PrintTo(const WriteCountCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class WriteCountTest : public ::testing::TestWithParam<WriteCountCase> {
 protected:
  void SetUp() override { support::needStrace("the write calls cannot be counted"); }
};

TEST_P(WriteCountTest, OneWriteARunOffTheTerminalAndOneAStatementOnIt) {
  const WriteCountCase& flush = GetParam();
  support::TemporaryDirectory directory;
  const support::Pseudoterminal terminal;
  ChildSetup setup;
  setup.launcher = support::underStrace(directory.file("trace"));
  // LeakSanitizer, in the sanitized build, cannot run under a tracer.
  setup.extraEnvironment = {"TERM=xterm", "ASAN_OPTIONS=detect_leaks=0"};
  const bool terminalOutput = flush.output == WriteCountOutput::Terminal;
  if (flush.output == WriteCountOutput::File) {
    setup.output = ChildSetup::Output::file(directory.file("out"));
  }
  if (terminalOutput) {
    setup.output = ChildSetup::Output::descriptor(terminal.keyboard());
  } else {
    setup.errorFd = terminal.keyboard();
  }
  const ChildResult result = runSymbols(setup);
  ASSERT_EQ(result.exitCode(), 0);

  std::string text =
      flush.output == WriteCountOutput::File ? support::readFile(setup.output.path()) : result.out;
  if (terminalOutput) {
    text = support::withoutAddedReturns(terminal.readWritten());
    ASSERT_TRUE(text.starts_with(support::kScreenClearing)) << "a terminal's screen is cleared";
    text.erase(0, support::kScreenClearing.size());
  }
  const support::RunTextCheck check = support::checkRunText(text);
  ASSERT_TRUE(check.complete) << check.problem;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);

  const std::size_t statements = support::runStatements(check.symbols).size();
  const std::string trace = support::readFile(directory.file("trace"));
  EXPECT_EQ(support::writesToStandardOutput(trace).size(), terminalOutput ? statements : 1U);
  // Closed and checked once the run is complete, after its last write.
  const std::size_t close = trace.find("\nclose(1) ");
  ASSERT_NE(close, std::string::npos) << trace;
  EXPECT_EQ(trace.substr(close, trace.find('\n', close + 1) - close).substr(0, 9), "\nclose(1)");
  EXPECT_TRUE(trace.substr(0, trace.find('\n', close + 1)).ends_with("= 0")) << trace;
  EXPECT_GT(close, trace.rfind("write(1, ")) << "after the last write";
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteCountTest,
                         ::testing::Values(WriteCountCase{"File", WriteCountOutput::File},
                                           WriteCountCase{"Pipe", WriteCountOutput::Pipe},
                                           WriteCountCase{"Terminal", WriteCountOutput::Terminal}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  ChildSetup setup;
  int code;
};

void PrintTo(const FaultCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

ChildSetup outputTo(ChildSetup::Output output) {
  ChildSetup setup;
  setup.output = std::move(output);
  setup.ignoreSigpipe = true;
  return setup;
}

class OutputFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    const ChildSetup::Output& output = GetParam().setup.output;
    if (output.kind() == ChildSetup::Output::Kind::File) {
      support::skipWithoutDevice(output.path().c_str());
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
    ::testing::Values(FaultCase{"Closed", outputTo(ChildSetup::Output::closed()), 105},
                      FaultCase{"ReadOnly", outputTo(ChildSetup::Output::readOnly()), 105},
                      FaultCase{"FullDevice", outputTo(ChildSetup::Output::file("/dev/full")), 110},
                      FaultCase{"BrokenPipeWithSigpipeIgnored",
                                outputTo(ChildSetup::Output::pipeWithoutReader()), 113}),
    [](const auto& info) { return std::string(info.param.name); });

// With the standard error a pipe whose reader is gone too, and SIGPIPE at its
// default (but where the output's own broken pipe is the fault), the report is
// lost, but the program still ends with the code.
TEST_P(OutputFaultTest, AReportNobodyReadsStillEndsWithTheCode) {
  const support::Descriptor deadError = support::pipeWithoutReader();
  ASSERT_TRUE(deadError.isOpen());
  ChildSetup setup = GetParam().setup;
  setup.ignoreSigpipe = setup.output.kind() == ChildSetup::Output::Kind::PipeWithoutReader;
  setup.errorFd = deadError.get();
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(result.exitCode(), GetParam().code) << "signal " << result.signal();
}

// Started with no descriptor left to open, the program cannot have poll watch
// its output: a full non-blocking pipe is waited for another way, a pause at a
// time, and the run completes, for nothing refused a byte.
TEST(NoRoomTest, AWaitPollCannotMakeIsNoWriteError) {
  if (!SYMBOLS_PROGRAM_STATIC) {
    GTEST_SKIP() << "a dynamically linked program cannot load without a descriptor to open";
  }
  support::skipUnlessChildWaitsVisible();
  if (IsSkipped()) {
    return;
  }
  support::FullPipe pipe;
  pipe.setWriterNonBlocking();
  ChildSetup setup;
  setup.output = ChildSetup::Output::descriptor(pipe.writeEnd());
  setup.openFilesLimit = 0;
  support::Child child(setup);
  pipe.closeWriteEnd();
  ASSERT_TRUE(support::waitUntilBlockedIn(SYS_clock_nanosleep, child.pid(), 0, 10))
      << "waiting for room a pause at a time";
  std::string run = pipe.readAfterFiller();
  ChildResult result = child.finish();
  result.out = std::move(run);
  expectWholeRun(result);
}

// The program on a full pipe left non-blocking waits in poll for room: for
// its output alone and with no time limit, so that it takes no processor time
// until the reader comes; then the run completes.
TEST(NoRoomTest, AFullNonBlockingPipeIsWaitedForWithNoTimeLimit) {
  support::skipUnlessChildWaitsVisible();
  if (IsSkipped()) {
    return;
  }
  support::FullPipe pipe;
  pipe.setWriterNonBlocking();
  ChildSetup setup;
  setup.output = ChildSetup::Output::descriptor(pipe.writeEnd());
  support::Child child(setup);
  pipe.closeWriteEnd();
  ASSERT_TRUE(support::waitUntilBlockedIn(support::kPollCall, child.pid(), 0, 10));
  // The pipe stays full until the test reads it: the program waits on in the
  // call /proc shows, its number and then its arguments in hexadecimal.
  const std::string proc = "/proc/" + std::to_string(child.pid());
  std::istringstream call(support::readFile(proc + "/syscall"));
  long number = -1;
  std::string watched;
  std::string count;
  std::string limit;
  ASSERT_TRUE(call >> number >> watched >> count >> limit);
  EXPECT_EQ(number, support::kPollCall);
  EXPECT_EQ(std::stoull(count, nullptr, 16), 1U) << "one descriptor watched";
  // poll's time limit is -1 in an int; ppoll's a null pointer.
  const unsigned long long noLimit = support::kPollCall == SYS_ppoll ? 0 : 0xffffffffU;
  EXPECT_EQ(std::stoull(limit, nullptr, 16) & 0xffffffffU, noLimit) << "no time limit";
  pollfd request{-1, 0, 0};
  const support::Descriptor memory(::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC));
  // At its address as a 64-bit offset: a 32-bit off_t cannot reach the top of
  // a 32-bit program's stack.
  ASSERT_EQ(::pread64(memory.get(), &request, sizeof request,
                      static_cast<off64_t>(std::stoull(watched, nullptr, 16))),
            static_cast<ssize_t>(sizeof request));
  EXPECT_EQ(request.fd, 1) << "its standard output";
  EXPECT_EQ(request.events, POLLOUT);
  std::string run = pipe.readAfterFiller();
  ChildResult result = child.finish();
  result.out = std::move(run);
  expectWholeRun(result);
}

TEST(BrokenPipeTest, EndsTheProgramQuietlyBySigpipe) {
  ChildSetup setup;
  setup.output = ChildSetup::Output::pipeWithoutReader();
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(result.signal(), SIGPIPE);
  EXPECT_EQ(result.err, "");
}

TEST(FileSizeLimitTest, WithNobodyReadingTheReportStillEndsWith111) {
  support::TemporaryDirectory directory;
  const support::Descriptor deadError = support::pipeWithoutReader();
  ASSERT_TRUE(deadError.isOpen());
  ChildSetup setup;
  setup.output = ChildSetup::Output::file(directory.file("out"));
  setup.fileSizeLimit = 100;
  setup.errorFd = deadError.get();
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(result.exitCode(), 111) << "signal " << result.signal();
  EXPECT_EQ(support::readFile(setup.output.path()).size(), 100U);
}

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

// What a run may report when the system takes `written` bytes of it, as
// SSSS:NNNN: the place of the statement of the first byte refused, and its
// number. Where the kept text stops right after a code that may have been the
// listing's last, that statement is another code or the line end after the
// listing.
std::vector<std::string> reportsAfter(std::size_t written, const support::RunTextCheck& check) {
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
    if (written < end) {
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
TEST(FileSizeLimitTest, KeepsExactlyTheWrittenBytesAndReportsWhereItCut) {
  support::TemporaryDirectory directory;
  std::mt19937 pickLimit(20261222);
  int listingCuts = 0;
  int rowCuts = 0;
  for (int attempt = 0; attempt < 400 && (listingCuts < 3 || rowCuts < 3); ++attempt) {
    const auto limit = std::uniform_int_distribution<std::size_t>(85, 1550)(pickLimit);
    SCOPED_TRACE("limit " + std::to_string(limit));
    ChildSetup setup = outputTo(ChildSetup::Output::file(directory.file("out")));
    setup.fileSizeLimit = limit;
    const ChildResult result = runSymbols(setup);
    const std::string written = support::readFile(setup.output.path());
    const support::RunTextCheck check = support::checkRunText(written);
    ASSERT_EQ(check.problem, "");
    if (check.complete) {
      ASSERT_EQ(result.exitCode(), 0) << "the run fitted under the limit";
      continue;
    }
    ASSERT_EQ(written.size(), limit) << "every byte the system took is kept";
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

// strace fails the run's first write with one error, as the system may: an
// interrupted call or one that would block is made again, and the run goes
// out whole; any other error, numbered on either side of those, fails the
// first statement with its own code. The report is offered to the output
// first, which takes it.
struct WriteErrorCase {
  const char* name;
  const char* error;
  int code;  // 0: the write is made again
};

void PrintTo(const WriteErrorCase& errorCase, std::ostream* out) {
  *out << errorCase.name;
}

class InjectedWriteErrorTest : public ::testing::TestWithParam<WriteErrorCase> {
 protected:
  void SetUp() override { support::needStrace("no write can be made to fail"); }
};

TEST_P(InjectedWriteErrorTest, OnlyAnInterruptedOrWouldBlockWriteIsMadeAgain) {
  const WriteErrorCase& errorCase = GetParam();
  const int run = support::callsBeforeTheRun()["write"] + 1;
  support::TemporaryDirectory directory;
  ChildSetup setup;
  setup.launcher = support::underStrace(
      directory.file("trace"),
      {"write:error=" + std::string(errorCase.error) + ":when=" + std::to_string(run)});
  setup.extraEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};
  const ChildResult result = runSymbols(setup);
  EXPECT_EQ(result.err, "");
  if (errorCase.code == 0) {
    const support::RunTextCheck check = support::checkRunText(result.out);
    EXPECT_EQ(check.problem, "");
    EXPECT_TRUE(check.complete);
    EXPECT_EQ(result.exitCode(), 0);
  } else {
    EXPECT_EQ(result.out, "Runtime error " + std::to_string(errorCase.code) + " at 0001:0001.\r\n");
    EXPECT_EQ(result.exitCode(), errorCase.code);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, InjectedWriteErrorTest,
    ::testing::Values(WriteErrorCase{"EINTR", "EINTR", 0}, WriteErrorCase{"EAGAIN", "EAGAIN", 0},
                      WriteErrorCase{"EPERM", "EPERM", 119}, WriteErrorCase{"ESRCH", "ESRCH", 119},
                      WriteErrorCase{"EIO", "EIO", 112}, WriteErrorCase{"ENOSPC", "ENOSPC", 110}),
    [](const auto& info) { return std::string(info.param.name); });

// strace makes the program's close of descriptor 1 fail with EIO, or another
// error, without doing it, as a system may refuse a close before it does
// anything: the descriptor stays open. The run went out before the close; the
// report goes to the standard error, and nothing more to the output, whichever
// break comes with the failure. Only that one close fails (a dynamic loader closes
// files of its own first).
struct FailedCloseCase {
  const char* name;
  bool breakInTheClose;  // a SIGINT comes as the close is called
  bool breakAfter;       // a SIGINT comes as the report is written, after the failed close
  // The close's error, and the code it is reported with; 0: the close counts
  // as done, and the run is complete.
  const char* error = "EIO";
  int code = 112;
};

void PrintTo(const FailedCloseCase& closeCase, std::ostream* out) {
  *out << closeCase.name;
}

class FailedCloseTest : public ::testing::TestWithParam<FailedCloseCase> {
 protected:
  void SetUp() override { support::needStrace("no close can be made to fail"); }
};

TEST_P(FailedCloseTest, IsReportedOnTheStandardErrorAndTheOutputGetsNothingMore) {
  support::TemporaryDirectory directory;
  ChildSetup setup;
  setup.launcher = support::underStrace(directory.file("trace"));
  setup.extraEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};
  ASSERT_EQ(runSymbols(setup).exitCode(), 0);
  const std::string log = support::readFile(directory.file("trace"));
  ASSERT_NE(("\n" + log).find("\nclose(1)"), std::string::npos)
      << "the program closes its standard output";
  std::map<std::string, int> before = support::callsBefore(log, "close(1)");
  ASSERT_GT(before["write"], 0) << "after the run's write";

  const int close = before["close"] + 1;
  std::vector<std::string> injections = {
      "close:error=" + std::string(GetParam().error) + ":" +
      std::string(GetParam().breakInTheClose ? "signal=SIGINT:" : "") +
      "when=" + std::to_string(close)};
  if (GetParam().breakAfter) {
    injections.push_back("write:signal=SIGINT:when=" + std::to_string(before["write"] + 1));
  }
  setup.launcher = support::underStrace(directory.file("trace"), injections);
  const ChildResult result = runSymbols(setup);
  const support::RunTextCheck check = support::checkRunText(result.out);
  EXPECT_TRUE(check.complete) << check.problem << ": the output holds the run and nothing else";
  if (GetParam().code == 0) {
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode(), 0);
    return;
  }
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %d at 000B:%04zX.\r\n", GetParam().code,
                support::runStatements(check.symbols).size());
  EXPECT_EQ(result.err, report);
  EXPECT_EQ(result.exitCode(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Breaks, FailedCloseTest,
                         ::testing::Values(FailedCloseCase{"WithoutABreak", false, false},
                                           FailedCloseCase{"WithABreakInTheClose", true, false},
                                           FailedCloseCase{"WithABreakAfterIt", false, true},
                                           // Only 0 and EINTR, after which Linux has closed
                                           // the descriptor, are a close that succeeded: the
                                           // errors numbered on either side of EINTR are not.
                                           FailedCloseCase{"Interrupted", false, false, "EINTR", 0},
                                           FailedCloseCase{"WithEPERM", false, false, "EPERM", 119},
                                           FailedCloseCase{"WithESRCH", false, false, "ESRCH", 119},
                                           FailedCloseCase{"WithEBADF", false, false, "EBADF", 105},
                                           FailedCloseCase{"WithENOSPC", false, false, "ENOSPC",
                                                           110}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
