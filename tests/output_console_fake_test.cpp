// The console over fake write and close calls and scripted breaks, on every
// platform: where a report goes, the close, and how a break ends the run.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "console/output/output_console.h"
#include "console/output/write_all.h"
#include "tests/support/printers.h"
#include "tests/support/scripted_breaks.h"

namespace symbols {
namespace {

// A handle that names nothing: a number on POSIX, a pointer on Windows.
template <typename Handle = OutputHandle>
Handle fakeHandle(std::intptr_t number) {
  if constexpr (std::is_pointer_v<Handle>) {
    return reinterpret_cast<Handle>(number);  // NOLINT(performance-no-int-to-ptr)
  } else {
    return static_cast<Handle>(number);
  }
}

const OutputHandle kOutput = fakeHandle(1);
const OutputHandle kFallback = fakeHandle(2);

using support::ScriptedBreaks;

// What one write call to the output does, counted from the first.
struct WriteStep {
  std::size_t mostWritten = SIZE_MAX;
  bool refused = false;  // fails as a device error, writing nothing
  int breaksAfter = 0;   // the break count once the call returns
};

// What each fake handle was given; the steps of the output's write calls; the
// closes asked for.
struct FakeSystem {
  static inline std::map<OutputHandle, std::string> written;
  static inline std::vector<WriteStep> steps;
  static inline std::size_t calls = 0;
  static inline int closeError = 0;
  static inline int closes = 0;
  static inline int closesWhileWakingUp = 0;  // closes made while the wake-ups still ran
  static inline ScriptedBreaks* breaks = nullptr;

  static void reset(ScriptedBreaks* scripted) {
    written.clear();
    steps.clear();
    calls = 0;
    closeError = 0;
    closes = 0;
    closesWhileWakingUp = 0;
    breaks = scripted;
  }
  static long write(OutputHandle output, const char* bytes, std::size_t size, int& error) noexcept {
    if (output != kOutput || calls >= steps.size()) {
      written[output].append(bytes, size);
      return static_cast<long>(size);
    }
    const WriteStep step = steps[calls++];
    if (step.breaksAfter != 0) {
      breaks->come = step.breaksAfter;
    }
    if (step.refused) {
      error = kZeroByteWriteError;  // 112 on every platform
      return -1;
    }
    const std::size_t took = std::min(size, step.mostWritten);
    written[output].append(bytes, took);
    return static_cast<long>(took);
  }
  // A failed close leaves the handle as it was, as a close that the system
  // refused before it did anything.
  static int close(OutputHandle /*output*/) noexcept {
    ++closes;
    closesWhileWakingUp += breaks->wakingUp ? 1 : 0;
    return closeError;
  }
};

class FakeSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeSystem::reset(&breaks_); }

  OutputConsole::Setup setup(FlushPolicy flush, SystemClose close = FakeSystem::close) const {
    return {.output = kOutput,
            .reportFallback = kFallback,
            .flush = flush,
            .write = FakeSystem::write,
            .close = close};
  }

  // The first statements of a run: an empty line and two codes.
  static void writeStatements(OutputConsole& console, int count = 3) {
    const char* texts[] = {"\r\n", "66 ", "81 ", "74 "};
    const std::uint16_t places[] = {1, 3, 3, 3};
    for (int index = 0; index < count; ++index) {
      console.writeText(texts[index]);
      (void)console.finishStatement(places[index]);
    }
  }

  static std::string output() { return FakeSystem::written[kOutput]; }
  static std::string fallback() { return FakeSystem::written[kFallback]; }

  ScriptedBreaks breaks_;
  std::array<char, 64> bytes_{};
  std::array<StatementEnd, 8> ends_{};
};

TEST_F(FakeSystemTest, BeforeTheCloseAReportGoesToTheOutputWhileItTakesIt) {
  OutputConsole console(setup(FlushPolicy::WholeRun), bytes_, ends_);
  console.reportFailure("Runtime error 110 at 0003:0004.\r\n");
  EXPECT_EQ(output(), "Runtime error 110 at 0003:0004.\r\n");
  EXPECT_EQ(fallback(), "");

  FakeSystem::steps = {{.refused = true}};
  console.reportFailure("Runtime error 112 at 0001:0001.\r\n");
  EXPECT_EQ(fallback(), "Runtime error 112 at 0001:0001.\r\n") << "the output refused it";
}

TEST_F(FakeSystemTest, OnceTheCloseIsTriedNothingMoreGoesToTheOutputWhateverItReturned) {
  for (const int closeError : {0, kZeroByteWriteError}) {
    SCOPED_TRACE("the close returned " + std::to_string(closeError));
    FakeSystem::reset(&breaks_);
    FakeSystem::closeError = closeError;
    OutputConsole console(setup(FlushPolicy::WholeRun), bytes_, ends_);
    writeStatements(console);
    EXPECT_EQ(console.finishRun(), closeError == 0 ? OutputEnd::Complete : OutputEnd::Failed);
    EXPECT_EQ(FakeSystem::closes, 1);
    console.reportFailure("Runtime error 112 at 0003:0003.\r\n");
    EXPECT_EQ(output(), "\r\n66 81 ") << "the output is no longer the run's";
    EXPECT_EQ(fallback(), "Runtime error 112 at 0003:0003.\r\n");
  }
}

TEST_F(FakeSystemTest, WithoutACloseTheOutputStaysOpenAndTakesTheReports) {
  OutputConsole console(setup(FlushPolicy::WholeRun, nullptr), bytes_, ends_);
  writeStatements(console);
  EXPECT_EQ(console.finishRun(), OutputEnd::Complete);
  console.reportFailure("report\r\n");
  EXPECT_EQ(output(), "\r\n66 81 report\r\n");
  EXPECT_EQ(fallback(), "");
}

// A break, and what reaches the output once the run has ended on it.
struct BreakCase {
  const char* name;
  FlushPolicy flush;
  int breakAfterStatements;  // seen at the next statement's end; kNoBreak: none at a statement
  std::vector<WriteStep> steps;
  bool terminalShowedCaretC;
  std::string written;  // what reaches the output
  OutputEnd end;
  int closes;  // the output closed at the end
};

void PrintTo(const BreakCase& breakCase, std::ostream* out) {
  *out << breakCase.name;
}

constexpr int kNoBreak = -1;

class BreakEndingTest : public FakeSystemTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakEndingTest, EveryEndedStatementOnceThenTheEnding) {
  const BreakCase& breakCase = GetParam();
  FakeSystem::steps = breakCase.steps;
  breaks_.caretCShown = breakCase.terminalShowedCaretC;
  OutputConsole console(setup(breakCase.flush), bytes_, ends_, &breaks_);
  const char* texts[] = {"\r\n", "66 ", "81 ", "74 "};
  bool goesOn = true;
  for (int index = 0; index < 4 && goesOn; ++index) {
    if (index == breakCase.breakAfterStatements) {
      breaks_.come = 1;
    }
    console.writeText(texts[index]);
    goesOn = console.finishStatement(3);
  }
  EXPECT_EQ(goesOn,
            breakCase.breakAfterStatements == kNoBreak && breakCase.flush == FlushPolicy::WholeRun);
  EXPECT_EQ(console.finishRun(), breakCase.end);
  EXPECT_EQ(output(), breakCase.written);
  EXPECT_EQ(FakeSystem::closes, breakCase.closes);
  if (breakCase.end == OutputEnd::Interrupted) {
    EXPECT_EQ(breaks_.discards, 1) << "the typed keys discarded, once";
    EXPECT_EQ(breaks_.askedFor, kOutput) << "the terminal asked about is the output";
    EXPECT_EQ(breaks_.wakeUpsStarted, 1) << "the ending's waits woken up";
    EXPECT_FALSE(breaks_.wakingUp) << "and no more once the ending is over";
    EXPECT_EQ(FakeSystem::closesWhileWakingUp, 0) << "the close is never interrupted";
    EXPECT_EQ(breaks_.acknowledged, breaks_.come) << "every break counted has been seen";
  }
}

constexpr auto kWhole = FlushPolicy::WholeRun;
constexpr auto kEach = FlushPolicy::EachStatement;
constexpr auto kInterrupted = OutputEnd::Interrupted;

INSTANTIATE_TEST_SUITE_P(
    Moments, BreakEndingTest,
    ::testing::Values(
        // Seen at the next statement's end: that statement ended too, and goes
        // out with the rest.
        BreakCase{"BufferedWhenAStatementEnds",
                  kWhole,
                  2,
                  {},
                  false,
                  "\r\n66 81 ^C\r\n",
                  kInterrupted,
                  1},
        BreakCase{"BetweenStatementsOnATerminal",
                  kEach,
                  2,
                  {},
                  false,
                  "\r\n66 81 ^C\r\n",
                  kInterrupted,
                  1},
        BreakCase{
            "OnATerminalThatShowedCaretC", kEach, 2, {}, true, "\r\n66 81 \r\n", kInterrupted, 1},
        // Inside the run's one write, after part of it was written: the rest
        // of the ended statements goes out, then ^C.
        BreakCase{"InsideTheWriteOfTheBufferedRun",
                  kWhole,
                  kNoBreak,
                  {{.mostWritten = 4, .breaksAfter = 1}},
                  false,
                  "\r\n66 81 74 ^C\r\n",
                  kInterrupted,
                  1},
        // After the run's last write, before the close: its output still runs.
        BreakCase{"AfterTheRunsLastWrite",
                  kWhole,
                  kNoBreak,
                  {{.breaksAfter = 1}},
                  false,
                  "\r\n66 81 74 ^C\r\n",
                  kInterrupted,
                  1},
        // Inside a statement's write to a terminal, which shows the break after
        // what it took: the statement's rest is left unwritten.
        BreakCase{"InsideAStatementsWriteToATerminal",
                  kEach,
                  kNoBreak,
                  {{}, {.mostWritten = 1, .breaksAfter = 1}},
                  false,
                  "\r\n6^C\r\n",
                  kInterrupted,
                  1},
        // A later break while the ending makes progress changes nothing.
        BreakCase{"ASecondWhileTheEndingMakesProgress",
                  kWhole,
                  2,
                  {{.mostWritten = 2, .breaksAfter = 2}, {.mostWritten = 1}},
                  false,
                  "\r\n66 81 ^C\r\n",
                  kInterrupted,
                  1},
        // A refusal is a failure, whichever break comes with it: in the call a
        // break interrupted, in the ending's rest, in the ^C.
        BreakCase{"WithARefusalInTheSameCall",
                  kWhole,
                  kNoBreak,
                  {{.refused = true, .breaksAfter = 1}},
                  false,
                  "",
                  OutputEnd::Failed,
                  0},
        BreakCase{"RefusedInTheEndingsRest",
                  kWhole,
                  2,
                  {{.mostWritten = 3}, {.refused = true}},
                  false,
                  "\r\n6",
                  OutputEnd::Failed,
                  0},
        BreakCase{"RefusedInTheCaretC",
                  kWhole,
                  2,
                  {{}, {.refused = true}},
                  false,
                  "\r\n66 81 ",
                  OutputEnd::Failed,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeSystemTest, ARefusalInTheEndingIsReportedForTheStatementOfTheRefusedByte) {
  FakeSystem::steps = {{.mostWritten = 3}, {.refused = true}};
  OutputConsole console(setup(kWhole), bytes_, ends_, &breaks_);
  writeStatements(console, 2);
  breaks_.come = 1;
  console.writeText("81 ");
  EXPECT_FALSE(console.finishStatement(3)) << "the third statement sees the break";
  ASSERT_EQ(console.finishRun(), OutputEnd::Failed);
  EXPECT_EQ(console.fault().errorCode, 112);
  EXPECT_EQ(console.fault().place, 3) << "the first refused byte is the first code's";
  EXPECT_EQ(console.fault().statementNumber, 2);
}

TEST_F(FakeSystemTest, ARefusedCaretCIsReportedForTheLastStatement) {
  FakeSystem::steps = {{}, {.refused = true}};
  OutputConsole console(setup(kWhole), bytes_, ends_, &breaks_);
  writeStatements(console, 2);
  breaks_.come = 1;
  console.writeText("81 ");
  EXPECT_FALSE(console.finishStatement(7));
  ASSERT_EQ(console.finishRun(), OutputEnd::Failed);
  EXPECT_EQ(console.fault().errorCode, 112);
  EXPECT_EQ(console.fault().place, 7);
  EXPECT_EQ(console.fault().statementNumber, 3);
}

TEST_F(FakeSystemTest, AFailedCloseAfterTheEndingIsTheRunsFailure) {
  FakeSystem::closeError = kZeroByteWriteError;
  OutputConsole console(setup(kWhole), bytes_, ends_, &breaks_);
  writeStatements(console, 2);
  breaks_.come = 1;
  EXPECT_FALSE(console.finishStatement(5)) << "an empty statement sees the break too";
  ASSERT_EQ(console.finishRun(), OutputEnd::Failed);
  EXPECT_EQ(output(), "\r\n66 ^C\r\n");
  EXPECT_EQ(console.fault().errorCode, 112);
  EXPECT_EQ(console.fault().place, 5);
  EXPECT_EQ(console.fault().statementNumber, 3);
}

TEST_F(FakeSystemTest, ABreakAfterAFailureChangesNothing) {
  FakeSystem::steps = {{.refused = true}};
  OutputConsole console(setup(kEach), bytes_, ends_, &breaks_);
  writeStatements(console, 1);
  breaks_.come = 1;
  writeStatements(console, 2);
  EXPECT_EQ(console.finishRun(), OutputEnd::Failed);
  EXPECT_EQ(console.fault().statementNumber, 1);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(breaks_.discards, 0) << "no ending begins";
  EXPECT_EQ(breaks_.wakeUpsStarted, 0);
}

TEST_F(FakeSystemTest, ABreakOnceTheRunIsOverChangesNothing) {
  OutputConsole console(setup(kWhole), bytes_, ends_, &breaks_);
  writeStatements(console);
  EXPECT_EQ(console.finishRun(), OutputEnd::Complete);
  breaks_.come = 1;
  EXPECT_EQ(output(), "\r\n66 81 ");
  EXPECT_EQ(breaks_.discards, 0);
  EXPECT_EQ(breaks_.wakeUpsStarted, 0);
}

TEST_F(FakeSystemTest, TheOpenStatementIsNotPartOfTheEnding) {
  OutputConsole console(setup(kWhole), bytes_, ends_, &breaks_);
  writeStatements(console, 2);
  console.writeText("8");
  FakeSystem::steps = {{.mostWritten = 1, .breaksAfter = 1}};
  EXPECT_EQ(console.finishRun(), OutputEnd::Interrupted) << "the run ends while 8 is open";
  EXPECT_EQ(output(), "\r\n66 ^C\r\n");
}

}  // namespace
}  // namespace symbols
