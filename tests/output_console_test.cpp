// The console over descriptors of the test's own: when it flushes its text, in
// how many writes, and what a refused write or a failed close leaves.
#include "console/output/output_console.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/run_exercise.h"
#include "console/output/output_error.h"
#include "console/output/standard_output.h"
#include "tests/support/descriptors.h"
#include "tests/support/printers.h"
#include "tests/support/program_console.h"
#include "tests/support/run_script.h"
#include "tests/support/scripted_random.h"
#include "tests/support/test_tools.h"

namespace symbols {
namespace {

using support::WriteRecorder;

// The set-up of a console over `output`, whose reports go to `fallback`
// (`output` itself unless given); no screen clearing, no close.
OutputConsole::Setup setupOver(int output, FlushPolicy flush, int fallback = -1) {
  // A negative `fallback` counts as not given. The fields left out keep their defaults, so a test
  // that wants a clearing sequence or a close sets it on the result or fills in a Setup itself.
  return {.output = output, .reportFallback = fallback < 0 ? output : fallback, .flush = flush};
}

// `recorder.writes()` yields only what arrived since it was last called: "66 ", checked after the
// first statement, is absent from the list expected at the end.
TEST(OutputConsoleTest, OnATerminalEachStatementIsFlushedInOneWriteAsItEnds) {
  WriteRecorder recorder;
  support::ProgramConsole over(setupOver(recorder.writeEnd(), FlushPolicy::EachStatement));
  OutputConsole& console = over.console;
  const std::string line = std::string(80, '*') + "\r\n";

  console.clearScreen();
  console.writeInteger(66);
  console.writeChar(' ');
  EXPECT_TRUE(console.finishStatement(3));
  EXPECT_EQ(recorder.writes(), std::vector<std::string>{"66 "}) << "flushed at its end";
  console.writeText(std::string(80, '*'));
  console.endLine();
  EXPECT_TRUE(console.finishStatement(2));
  // Nothing separates the three numbers, so "-32768", "0" and "7" must leave as the single write
  // "-3276807".
  console.writeInteger(-32768);
  console.writeInteger(0);
  console.writeInteger(7);
  EXPECT_TRUE(console.finishStatement(1));
  EXPECT_TRUE(console.finishStatement(1)) << "an empty statement writes nothing";
  EXPECT_EQ(console.finishRun(), OutputEnd::Complete);

  EXPECT_EQ(recorder.writes(), (std::vector<std::string>{line, "-3276807"}))
      << "no screen to clear: nothing of it is written";
}

TEST(OutputConsoleTest, OffATerminalTheWholeRunIsFlushedInOneWriteAtItsEnd) {
  WriteRecorder recorder;
  support::ProgramConsole over(setupOver(recorder.writeEnd(), FlushPolicy::WholeRun));
  OutputConsole& console = over.console;
  std::string all;
  // The console must hold the text and the end mark of kMostRunStatements statements at once.
  // Running short of either would force a flush inside the loop, and the check for no writes below
  // would fail.
  for (std::size_t statement = 0; statement < kMostRunStatements; ++statement) {
    console.writeText("ab");
    all += "ab";
    EXPECT_TRUE(console.finishStatement(7));
  }
  EXPECT_TRUE(recorder.writes().empty()) << "nothing goes out before the run ends";
  EXPECT_EQ(console.finishRun(), OutputEnd::Complete);
  EXPECT_EQ(recorder.writes(), std::vector<std::string>{all});
}

TEST(OutputConsoleTest, ClearsATerminalTogetherWithTheFirstStatement) {
  WriteRecorder recorder;
  OutputConsole::Setup setup = setupOver(recorder.writeEnd(), FlushPolicy::EachStatement);
  // The sequence has to be in the set-up before the console is built from it.
  setup.clearingSequence = kHomeAndErase;
  support::ProgramConsole over(setup);
  OutputConsole& console = over.console;
  // Clearing only adds to the buffer. The sequence waits for the statement's end and shares one
  // write with the line end.
  console.clearScreen();
  console.endLine();
  EXPECT_TRUE(console.finishStatement(1));
  EXPECT_EQ(recorder.writes(), std::vector<std::string>{"\x1b[H\x1b[2J\r\n"});
}

// A console with storage for 8 bytes and 2 statement ends.
class SmallStorageTest : public ::testing::TestWithParam<FlushPolicy> {
 protected:
  // The fixture owns this storage and outlives the console, which is local to the test body.
  std::array<char, 8> bytes_{};
  std::array<StatementEnd, 2> ends_{};
};

TEST_P(SmallStorageTest, TextBeyondTheStorageGoesOutInPiecesAndArrivesWhole) {
  WriteRecorder recorder;
  OutputConsole console(setupOver(recorder.writeEnd(), GetParam()), bytes_, ends_);
  std::string expected;
  // The lengths run 0, 3, 6, 9, 12, 15, 18. From the fourth statement on, one text alone exceeds
  // the 8 bytes; the last needs at least three writes.
  for (int statement = 0; statement < 7; ++statement) {
    // Each statement has a letter of its own, so a piece lost, repeated or out of order shows up
    // in the comparison.
    const std::string text(static_cast<std::size_t>(statement * 3),
                           static_cast<char>('a' + statement));
    console.writeText(text);
    expected += text;
    EXPECT_TRUE(console.finishStatement(1));
  }
  EXPECT_EQ(console.finishRun(), OutputEnd::Complete);
  std::string received;
  for (const std::string& write : recorder.writes()) {
    // No write may exceed the storage, even when a longer text is handed over in one call.
    EXPECT_LE(write.size(), 8U);
    received += write;
  }
  EXPECT_EQ(received, expected);
}

// The texts take 6 of the 8 bytes, so under WholeRun it is the two end marks that run short, at
// the third statement. "ef" is already buffered by then, so a single write carries all six bytes.
// Under EachStatement every statement leaves by itself.
TEST_P(SmallStorageTest, MoreStatementsThanEndMarksFlushWhatIsBufferedFirst) {
  WriteRecorder recorder;
  OutputConsole console(setupOver(recorder.writeEnd(), GetParam()), bytes_, ends_);
  for (const char* text : {"ab", "cd", "ef"}) {
    console.writeText(text);
    EXPECT_TRUE(console.finishStatement(1));
  }
  EXPECT_EQ(console.finishRun(), OutputEnd::Complete);
  const std::vector<std::string> expected = GetParam() == FlushPolicy::WholeRun
                                                ? std::vector<std::string>{"abcdef"}
                                                : std::vector<std::string>{"ab", "cd", "ef"};
  EXPECT_EQ(recorder.writes(), expected);
}

TEST_P(SmallStorageTest, AFaultInAPartFlushedEarlyNamesTheStatementOfTheFirstRefusedByte) {
  support::skipWithoutDevice("/dev/full");
  // A skip raised inside the helper returns only from the helper, so the test has to leave by
  // itself.
  if (IsSkipped()) {
    return;
  }
  // /dev/full refuses the first byte: it lies in the third statement, whose
  // 12 bytes do not fit the storage, so that its first part is flushed
  // before it ends.
  const support::Descriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  const support::Descriptor fallback(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  OutputConsole console(setupOver(full.get(), GetParam(), fallback.get()), bytes_, ends_);
  // With nothing to write, even a full device causes no error. Both empty statements still count,
  // which makes the failing one number 3, and the places 1 and 2 must not end up in the fault.
  EXPECT_TRUE(console.finishStatement(1)) << "empty";
  EXPECT_TRUE(console.finishStatement(2)) << "empty";
  // writeText returns no result, so the refusal of the early part first shows when the statement
  // ends. Only that call brings the place, 9, which the fault must then carry.
  console.writeText("0123456789ab");
  EXPECT_FALSE(console.finishStatement(9));
  console.writeText("later");
  // Neither the place 4 nor this fourth statement may replace what the fault already holds.
  EXPECT_FALSE(console.finishStatement(4)) << "the error stays pending";
  EXPECT_EQ(console.finishRun(), OutputEnd::Failed);
  EXPECT_EQ(console.fault().errorCode, 110);
  EXPECT_EQ(console.fault().place, 9);
  EXPECT_EQ(console.fault().statementNumber, 3);
}

INSTANTIATE_TEST_SUITE_P(FlushPolicies, SmallStorageTest,
                         ::testing::Values(FlushPolicy::EachStatement, FlushPolicy::WholeRun),
                         [](const auto& info) { return std::string(flushPolicyName(info.param)); });

// A descriptor set up for one fault, and the code the console must raise.
struct FaultCase {
  // Also becomes the suffix of the test's name, so it must be unique and hold only characters
  // GoogleTest accepts there.
  const char* name;
  // A function rather than a descriptor, because the cases are built when the tests are
  // registered, while each round of the test opens its own.
  int (*open)();  // gives the descriptor to write to, or -1 for a closed one
  int code;
};

void PrintTo(const FaultCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

int closedDescriptor() {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ::close(fd);
  return fd;
}
// The descriptor is open, but a write to it fails with EBADF, just as on a closed one.
int readOnlyDescriptor() {
  return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}
int fullDevice() {
  return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
}
// release() gives up ownership, so the caller has to close the descriptor.
int pipeWithoutReader() {
  return support::pipeWithoutReader().release();
}

class ConsoleFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  // By default SIGPIPE would end the whole test process at the write to the pipe without a reader.
  // Ignored, it lets the write fail with EPIPE, which raises 113.
  void SetUp() override { previousPipeAction_ = std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::signal(SIGPIPE, previousPipeAction_); }

 private:
  // Puts the earlier action back after each test, so that later tests in the process do not
  // inherit the ignored signal.
  void (*previousPipeAction_)(int) = SIG_DFL;
};

TEST_P(ConsoleFaultTest, AFailedWriteRaisesItsCodeAndKeepsIt) {
  // Only this case needs the device; the others run without it.
  if (GetParam().open == fullDevice) {
    support::skipWithoutDevice("/dev/full");
    if (IsSkipped()) {
      return;
    }
  }
  for (const FlushPolicy flush : {FlushPolicy::EachStatement, FlushPolicy::WholeRun}) {
    SCOPED_TRACE(flushPolicyName(flush));
    const int fd = GetParam().open();
    support::Pipe reportPipe;
    ASSERT_TRUE(support::openPipe(reportPipe, true));
    support::ProgramConsole over(setupOver(fd, flush, reportPipe.writeEnd.get()));
    OutputConsole& console = over.console;

    // EachStatement meets the refusal as the first statement ends, WholeRun only in finishRun with
    // both texts buffered. The results of finishStatement thus differ by policy and are dropped,
    // while the fault must name statement 1 either way.
    console.writeText("first");
    (void)console.finishStatement(1);
    console.writeText("second");
    (void)console.finishStatement(2);
    EXPECT_EQ(console.finishRun(), OutputEnd::Failed);
    EXPECT_EQ(console.fault().errorCode, GetParam().code);
    EXPECT_FALSE(console.finishStatement(3)) << "the error stays pending";
    EXPECT_EQ(console.fault().errorCode, GetParam().code);
    EXPECT_EQ(console.fault().place, 1) << "the first byte refused is the first statement's";
    EXPECT_EQ(console.fault().statementNumber, 1);

    console.reportFailure("report\r\n");
    // read() adds no terminator. The zeroed array supplies it for the string comparison, and the
    // spare room would reveal anything sent beyond the 8 bytes of the report, such as the refused
    // text.
    char report[64] = {};
    EXPECT_EQ(::read(reportPipe.readEnd.get(), report, sizeof report), 8)
        << "the report goes to the fallback when the output refuses it";
    EXPECT_STREQ(report, "report\r\n");
    ::close(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, ConsoleFaultTest,
                         ::testing::Values(FaultCase{"Closed", closedDescriptor, 105},
                                           FaultCase{"ReadOnly", readOnlyDescriptor, 105},
                                           FaultCase{"FullDevice", fullDevice, 110},
                                           FaultCase{"NoReader", pipeWithoutReader, 113}),
                         [](const auto& info) { return std::string(info.param.name); });

// A close that fails as a network file system's may, once the last write has
// been taken: the descriptor is gone all the same.
int closeFailsWithAnIoError(int output) noexcept {
  ::close(output);
  // The error is the return value itself, not -1 with errno set.
  return EIO;
}

// A close the system refuses before it does anything: the descriptor stays
// open, so a write to it would still arrive.
int closeRefusedWithAnIoError(int /*output*/) noexcept {
  // Since nothing was closed, the test must close this descriptor itself.
  return EIO;
}

TEST(OutputConsoleTest, AnErrorTheSystemReportsOnlyAtTheCloseFailsTheLastStatement) {
  for (const SystemClose close : {closeFailsWithAnIoError, closeRefusedWithAnIoError}) {
    SCOPED_TRACE(close == closeFailsWithAnIoError ? "descriptor gone" : "descriptor left open");
    WriteRecorder output;
    WriteRecorder fallback;
    const int console = ::dup(output.writeEnd());  // the console's own, which its close ends
    // WholeRun puts all the text into one write that succeeds, which leaves the close as the only
    // source of the error.
    support::ProgramConsole run({.output = console,
                                 .reportFallback = fallback.writeEnd(),
                                 .flush = FlushPolicy::WholeRun,
                                 .close = close});
    // Ten groups of three give 30 codes and 30 row symbols. With the 8 fixed statements and the
    // verdict that makes 69, or 0x45, the last statement's number in the report.
    support::ScriptedRandom random(support::drawsForGroups(support::alternatingGroups(10, 3)));
    EXPECT_EQ(support::runExerciseOn(run.console, random), 112);
    // Where the close was refused, the output would still take a report. The single write shows
    // that it is not tried again after a failed close.
    EXPECT_EQ(output.writes().size(), 1U)
        << "the whole run was written before the close, and nothing after it";
    // 8 fixed statements, 30 codes, 30 row symbols and the verdict: 0x45.
    EXPECT_EQ(fallback.writes(), std::vector<std::string>{"Runtime error 112 at 000B:0045.\r\n"});
    // In the other round the descriptor is already closed, and its number may by now belong to
    // something else.
    if (close == closeRefusedWithAnIoError) {
      ::close(console);
    }
  }
}

TEST(OutputConsoleTest, AReportGoesToTheOutputWhileItTakesIt) {
  WriteRecorder output;
  WriteRecorder fallback;
  support::ProgramConsole over(
      setupOver(output.writeEnd(), FlushPolicy::EachStatement, fallback.writeEnd()));
  OutputConsole& console = over.console;
  // A report is not buffered: it arrives without any statement or run being finished.
  console.reportFailure("Runtime error 110 at 0003:0004.\r\n");
  EXPECT_EQ(output.writes(), std::vector<std::string>{"Runtime error 110 at 0003:0004.\r\n"});
  // The fallback is a second choice, not a copy.
  EXPECT_TRUE(fallback.writes().empty());
}

TEST(OutputConsoleTest, TheLongestRunFitsTheProgramsStorageAndGoesOutInOneWrite) {
  WriteRecorder recorder;
  support::ProgramConsole over(setupOver(recorder.writeEnd(), FlushPolicy::WholeRun));
  support::ScriptedRandom random(support::drawsForGroups(support::longestRunGroups()));
  ASSERT_EQ(support::runExerciseOn(over.console, random), 0);
  const std::vector<std::string> writes = recorder.writes();
  // A second write would mean that the run outgrew the storage. The assertion also guards the
  // index below against an empty list.
  ASSERT_EQ(writes.size(), 1U);
  // The size must match exactly, so the constant has to follow any change to the text of the
  // longest run.
  EXPECT_EQ(writes[0].size(), kLongestRunBytes);
}

}  // namespace
}  // namespace symbols
