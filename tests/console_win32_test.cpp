// The console over the Windows output handles: flush policies, error codes, and
// breaks as the system delivers them, to the control routine on a thread of
// its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/break/break_rules.h"
#include "console/break/breaks.h"
#include "console/break/console_control-win32.h"
#include "console/break/system_breaks.h"
#include "console/output/output_console.h"
#include "console/output/output_error.h"
#include "console/output/standard_output.h"
#include "console/output/write_all.h"
#include "console/random/clock_random_source.h"
#include "tests/support/buffered_run.h"
#include "tests/support/capturing_console.h"
#include "tests/support/event_log.h"
#include "tests/support/fails_once_after_a_byte.h"
#include "tests/support/files.h"
#include "tests/support/printers.h"
#include "tests/support/program_console.h"
#include "tests/support/run_script.h"
#include "tests/support/run_text.h"
#include "tests/support/scripted_random.h"

namespace symbols {
namespace {

class Pipe {
 public:
  Pipe() { EXPECT_NE(CreatePipe(&read_, &write_, nullptr, 1 << 16), 0); }
  ~Pipe() {
    closeRead();
    CloseHandle(write_);
  }
  HANDLE writeEnd() const { return write_; }
  void closeRead() {
    if (read_ != nullptr) {
      CloseHandle(read_);
      read_ = nullptr;
    }
  }
  std::string readAvailable() {
    std::string all;
    DWORD waiting = 0;
    while (PeekNamedPipe(read_, nullptr, 0, nullptr, &waiting, nullptr) != 0 && waiting > 0) {
      std::string chunk(waiting, '\0');
      DWORD size = 0;
      ReadFile(read_, chunk.data(), waiting, &size, nullptr);
      all.append(chunk.data(), size);
    }
    return all;
  }

 private:
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

TEST(Win32ConsoleTest, APipeTakesTheWholeRunAndHasNoScreenToClear) {
  Pipe pipe;
  Pipe fallback;
  const OutputConsole::Setup setup = consoleSetupFor(pipe.writeEnd(), fallback.writeEnd());
  EXPECT_EQ(setup.output, pipe.writeEnd());
  EXPECT_EQ(setup.reportFallback, fallback.writeEnd());
  EXPECT_EQ(setup.flush, FlushPolicy::WholeRun);
  EXPECT_TRUE(setup.clearingSequence.empty());
  EXPECT_EQ(setup.clear, nullptr);
  EXPECT_NE(setup.close, nullptr) << "the program's output is closed and checked";
}

TEST(Win32ConsoleTest, BothFlushPoliciesWriteTheBytesAsTheyStand) {
  for (const FlushPolicy flush : {FlushPolicy::EachStatement, FlushPolicy::WholeRun}) {
    SCOPED_TRACE(flushPolicyName(flush));
    Pipe pipe;
    support::ProgramConsole program(
        {.output = pipe.writeEnd(), .reportFallback = pipe.writeEnd(), .flush = flush});
    OutputConsole& console = program.console;
    console.clearScreen();
    console.writeInteger(66);
    console.writeChar(' ');
    EXPECT_TRUE(console.finishStatement(3));
    console.writeText("Slovo");
    console.endLine();
    EXPECT_TRUE(console.finishStatement(11));
    EXPECT_EQ(console.finishRun(), OutputEnd::Complete);
    EXPECT_EQ(pipe.readAvailable(), "66 Slovo\r\n") << "CR LF written once, not translated";
  }
}

struct FaultCase {
  const char* name;
  int code;
};

void PrintTo(const FaultCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class Win32FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Win32FaultTest, AFailedWriteRaisesItsCodeAndTheReportGoesToTheFallback) {
  for (const FlushPolicy flush : {FlushPolicy::EachStatement, FlushPolicy::WholeRun}) {
    SCOPED_TRACE(flushPolicyName(flush));
    Pipe output;
    Pipe fallback;
    HANDLE target = output.writeEnd();
    HANDLE closed = nullptr;
    if (GetParam().code == 105) {
      DuplicateHandle(GetCurrentProcess(), output.writeEnd(), GetCurrentProcess(), &closed, 0,
                      FALSE, DUPLICATE_SAME_ACCESS);
      CloseHandle(closed);
      target = closed;
    } else {
      output.closeRead();
    }
    support::ProgramConsole program(
        {.output = target, .reportFallback = fallback.writeEnd(), .flush = flush});
    OutputConsole& console = program.console;
    console.writeText("first");
    (void)console.finishStatement(1);
    EXPECT_EQ(console.finishRun(), OutputEnd::Failed);
    EXPECT_EQ(console.fault().errorCode, GetParam().code);
    EXPECT_EQ(console.fault().statementNumber, 1);
    console.reportFailure("report\r\n");
    EXPECT_EQ(fallback.readAvailable(), "report\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, Win32FaultTest,
                         ::testing::Values(FaultCase{"ClosedHandle", 105},
                                           FaultCase{"GoneReader", 113}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  DWORD error;
  int code;
};

void PrintTo(const ErrorCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class Win32ErrorCodeTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Win32ErrorCodeTest, EachCauseHasItsOwnCode) {
  EXPECT_EQ(outputErrorCode(static_cast<int>(GetParam().error)), GetParam().code);
}

#define SYMBOLS_ERROR_CASE(error, code) \
  ErrorCase {                           \
#error, error, code                 \
  }
INSTANTIATE_TEST_SUITE_P(
    Causes, Win32ErrorCodeTest,
    ::testing::Values(
        SYMBOLS_ERROR_CASE(ERROR_INVALID_HANDLE, 105), SYMBOLS_ERROR_CASE(ERROR_ACCESS_DENIED, 105),
        SYMBOLS_ERROR_CASE(ERROR_DISK_FULL, 110), SYMBOLS_ERROR_CASE(ERROR_HANDLE_DISK_FULL, 110),
        SYMBOLS_ERROR_CASE(ERROR_FILE_TOO_LARGE, 111), SYMBOLS_ERROR_CASE(ERROR_WRITE_FAULT, 112),
        SYMBOLS_ERROR_CASE(ERROR_GEN_FAILURE, 112), SYMBOLS_ERROR_CASE(ERROR_IO_DEVICE, 112),
        SYMBOLS_ERROR_CASE(ERROR_CRC, 112), SYMBOLS_ERROR_CASE(ERROR_BROKEN_PIPE, 113),
        SYMBOLS_ERROR_CASE(ERROR_NO_DATA, 113), SYMBOLS_ERROR_CASE(ERROR_PIPE_NOT_CONNECTED, 113),
        SYMBOLS_ERROR_CASE(ERROR_INVALID_PARAMETER, 119)),
    [](const auto& info) { return std::string(info.param.name); });
#undef SYMBOLS_ERROR_CASE

struct WriteErrorCase {
  const char* name;
  DWORD error;
  bool triedAgain;  // else the write fails with it
};

void PrintTo(const WriteErrorCase& errorCase, std::ostream* out) {
  *out << errorCase.name;
}

class Win32WriteErrorTest : public ::testing::TestWithParam<WriteErrorCase> {};

// Only a cancelled call, the break's, is made again; every other error, coded
// on either side of it, fails the write with what it wrote so far, and the
// run with the error's own code.
TEST_P(Win32WriteErrorTest, OnlyACancelledCallIsMadeAgain) {
  const WriteErrorCase& errorCase = GetParam();
  Pipe pipe;
  support::expectOneFailedCall(pipe.writeEnd(), static_cast<int>(errorCase.error),
                               errorCase.triedAgain);

  support::FailsOnceAfterAByte::calls = 0;
  support::ProgramConsole program({.output = pipe.writeEnd(),
                                   .reportFallback = pipe.writeEnd(),
                                   .flush = FlushPolicy::EachStatement,
                                   .write = support::FailsOnceAfterAByte::write});
  OutputConsole& console = program.console;
  console.writeText("abc");
  EXPECT_EQ(console.finishStatement(5), errorCase.triedAgain);
  EXPECT_EQ(console.finishRun(), errorCase.triedAgain ? OutputEnd::Complete : OutputEnd::Failed);
  EXPECT_EQ(console.fault().errorCode,
            errorCase.triedAgain ? 0 : outputErrorCode(static_cast<int>(errorCase.error)));
  EXPECT_EQ(console.fault().place, errorCase.triedAgain ? 0 : 5);
}

#define SYMBOLS_WRITE_ERROR_CASE(error, triedAgain) \
  WriteErrorCase {                                  \
#error, error, triedAgain                       \
  }
INSTANTIATE_TEST_SUITE_P(Errors, Win32WriteErrorTest,
                         ::testing::Values(SYMBOLS_WRITE_ERROR_CASE(ERROR_OPERATION_ABORTED, true),
                                           // Coded below ERROR_OPERATION_ABORTED (995)
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_INVALID_HANDLE, false),
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_WRITE_FAULT, false),
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_BROKEN_PIPE, false),
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_DISK_FULL, false),
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_NO_DATA, false),
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_EA_ACCESS_DENIED, false),
                                           // and above it
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_IO_INCOMPLETE, false),
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_NOACCESS, false),
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_IO_DEVICE, false),
                                           SYMBOLS_WRITE_ERROR_CASE(ERROR_PIPE_NOT_CONNECTED,
                                                                    false)),
                         [](const auto& info) { return std::string(info.param.name); });
#undef SYMBOLS_WRITE_ERROR_CASE

// A close that closes the handle itself first, so that the console's close
// finds it gone.
int closeAClosedHandle(HANDLE output) noexcept {
  CloseHandle(output);
  return systemClose(output);
}

// A close the system refuses is the run's failure, with the close's error: a
// handle already closed gives ERROR_INVALID_HANDLE, which fails the last
// statement with 105, reported on the fallback.
TEST(Win32CloseTest, AFailedCloseIsTheLastStatementsFailure) {
  HANDLE open = nullptr;
  HANDLE closed = nullptr;
  Pipe pipe;
  ASSERT_NE(DuplicateHandle(GetCurrentProcess(), pipe.writeEnd(), GetCurrentProcess(), &open, 0,
                            FALSE, DUPLICATE_SAME_ACCESS),
            0);
  EXPECT_EQ(systemClose(open), 0);
  ASSERT_NE(DuplicateHandle(GetCurrentProcess(), pipe.writeEnd(), GetCurrentProcess(), &closed, 0,
                            FALSE, DUPLICATE_SAME_ACCESS),
            0);
  CloseHandle(closed);
  EXPECT_EQ(systemClose(closed), static_cast<int>(ERROR_INVALID_HANDLE));

  HANDLE output = nullptr;
  ASSERT_NE(DuplicateHandle(GetCurrentProcess(), pipe.writeEnd(), GetCurrentProcess(), &output, 0,
                            FALSE, DUPLICATE_SAME_ACCESS),
            0);
  Pipe fallback;
  support::ProgramConsole program({.output = output,
                                   .reportFallback = fallback.writeEnd(),
                                   .flush = FlushPolicy::WholeRun,
                                   .close = closeAClosedHandle});
  OutputConsole& console = program.console;
  console.writeText("first");
  EXPECT_TRUE(console.finishStatement(1));
  console.writeText("last");
  EXPECT_TRUE(console.finishStatement(2));
  EXPECT_EQ(console.finishRun(), OutputEnd::Failed);
  EXPECT_EQ(console.fault().errorCode, 105);
  EXPECT_EQ(console.fault().place, 2);
  EXPECT_EQ(console.fault().statementNumber, 2);
  EXPECT_EQ(pipe.readAvailable(), "firstlast") << "written before the close";
  console.reportFailure("report\r\n");
  EXPECT_EQ(fallback.readAvailable(), "report\r\n") << "the closed output gets nothing more";
  EXPECT_EQ(pipe.readAvailable(), "");
}

// The time of day as the system gives it, in 100-nanosecond steps.
std::uint64_t systemTicks() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  return ticks.QuadPart;
}

TEST(Win32SeedTest, TheSourcesAreTheSystemsPreciseTimeAndThisProcesssId) {
  const std::uint64_t before = systemTicks();
  const SeedSources sources = readSeedSources();
  const std::uint64_t after = systemTicks();
  EXPECT_LE(before, sources.timeOfDay);
  EXPECT_LE(sources.timeOfDay, after);
  EXPECT_EQ(sources.processId, GetCurrentProcessId());
}

// Breaks as the system delivers them. Each run goes on in a child process (a
// death test) that makes its breaks as main() does, on the run's thread, and
// the control routine is called on a thread of its own, as the system calls
// it. A child ends as the program would, or with one of these statuses, which
// no run gives, where it found what the test rules out.
constexpr UINT kRoutineAnsweredOtherwise = 90;
constexpr UINT kCountedOtherwise = 91;
constexpr UINT kWentOnAfterTheBreak = 92;
constexpr UINT kWroteAfterTheSecondBreak = 93;
constexpr UINT kNoWriteWaited = 94;
constexpr UINT kNoWriteFileImport = 95;
constexpr UINT kRunFailed = 96;
constexpr UINT kBreakMissedByAWaitingWrite = 97;
constexpr UINT kNoSleepImport = 98;

// The files a child writes and its test reads. The death test's child runs the
// test again from its start, so the names must be the same in both processes:
// the first makes a unique one and hands it on in the environment, which the
// child inherits; the test forgets it, and the files, at its end.
class ChildFiles {
 public:
  ChildFiles() {
    char inherited[MAX_PATH] = {};
    if (GetEnvironmentVariableA(kVariable, inherited, MAX_PATH) != 0) {
      base_ = inherited;
      return;
    }
    char folder[MAX_PATH] = {};
    char path[MAX_PATH] = {};
    EXPECT_NE(GetTempPathA(MAX_PATH, folder), 0U);
    EXPECT_NE(GetTempFileNameA(folder, "sym", 0, path), 0U);
    base_ = path;
    SetEnvironmentVariableA(kVariable, base_.c_str());
  }
  ChildFiles(const ChildFiles&) = delete;
  ChildFiles& operator=(const ChildFiles&) = delete;
  ~ChildFiles() {
    std::error_code ignored;
    std::filesystem::remove(output(), ignored);
    std::filesystem::remove(earlier(), ignored);
    SetEnvironmentVariableA(kVariable, nullptr);
  }

  // What the run's output received.
  std::string output() const { return base_; }
  // What it had received at a moment the test chose.
  std::string earlier() const { return base_ + ".earlier"; }

 private:
  static constexpr const char* kVariable = "SYMBOLS_BREAK_TEST_FILES";
  std::string base_;
};

HANDLE createFile(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

[[noreturn]] void exitWith(int status) {
  ExitProcess(static_cast<UINT>(status));
}

// Ends the child with the status main() gives for a complete or an interrupted
// run; a failed one, which these children do not expect, with kRunFailed.
[[noreturn]] void exitAfter(OutputEnd end) {
  switch (end) {
    case OutputEnd::Complete:
      exitWith(0);
    case OutputEnd::Interrupted:
      exitWith(kBreakExitStatus);
    case OutputEnd::Failed:
      break;
  }
  exitWith(kRunFailed);
}

// A thread's routine that calls the `Work` it is given. CreateThread takes a
// WINAPI routine, whose calling convention on 32-bit Windows a lambda's
// function pointer does not have.
template <typename Work>
DWORD WINAPI runWork(LPVOID work) {
  (*static_cast<Work*>(work))();
  return 0;
}

// Runs `work` on a thread of its own; the handle tells when it has ended.
template <typename Work>
HANDLE startThread(Work& work) {
  return CreateThread(nullptr, 0, runWork<Work>, &work, 0, nullptr);
}

bool isBreak(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// The child's breaks, made as main() makes them, on the run's thread: the
// first call makes them, at the start of the child.
SystemBreaks& childBreaks() {
  static SystemBreaks breaks;
  return breaks;
}

DWORD WINAPI callTheRoutine(void* event) {
  return static_cast<DWORD>(
      onConsoleControl(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(event))));
}

HANDLE startTheRoutine(DWORD event) {
  return CreateThread(nullptr, 0, callTheRoutine, reinterpret_cast<void*>(UINT_PTR{event}), 0,
                      nullptr);
}

// Calls the routine for `event` on a thread of its own and, on the calling
// thread, looks at the breaks as the run's thread does at a statement, until
// the count moves or the routine returns; then waits for the routine. Ends the
// child where a break is not counted once and handled, or another event is
// counted or taken from the system.
void breakAndLook(DWORD event) {
  const int before = childBreaks().count();
  const HANDLE routine = startTheRoutine(event);
  while (childBreaks().count() == before && WaitForSingleObject(routine, 0) == WAIT_TIMEOUT) {
    Sleep(1);
  }
  WaitForSingleObject(routine, INFINITE);
  DWORD answer = 2;
  GetExitCodeThread(routine, &answer);
  CloseHandle(routine);
  if (answer != (isBreak(event) ? TRUE : FALSE)) {
    ExitProcess(kRoutineAnsweredOtherwise);
  }
  if (childBreaks().count() != before + (isBreak(event) ? 1 : 0)) {
    ExitProcess(kCountedOtherwise);
  }
}

void deliverEveryEvent() {
  SystemBreaks& breaks = childBreaks();
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT,
                            CTRL_SHUTDOWN_EVENT, CTRL_C_EVENT}) {
    breakAndLook(event);
  }
  exitWith(breaks.count());
}

TEST(Win32BreakTest, CtrlCAndCtrlBreakAreCountedOnceEachAndOtherEventsLeftToTheSystem) {
  EXPECT_EXIT(deliverEveryEvent(), ::testing::ExitedWithCode(3), "");
}

// A whole run, 30 positions: statements 1 and 2 are the header, 3 to 32 the
// listing, 33 to 35 the lines before the row, 36 to 65 the row, 66 to 68 the
// closing lines and 69 the verdict.
const std::vector<std::string> kGroups = support::alternatingGroups(10, 3);

std::vector<support::RunStatement> runStatements() {
  return support::runStatements(support::rowOf(kGroups));
}

// Where in the run an event comes.
enum class At {
  Seed,   // as the random source is seeded, before the first statement
  Draw,   // in the random draw `number`, from 1
  Write,  // in the write call `number` to the output, from 1; kLastWrite: the run's last
};
constexpr int kLastWrite = 0;

struct BreakMoment {
  const char* name;
  DWORD event;
  FlushPolicy flush;
  At at;
  int number;
};

void PrintTo(const BreakMoment& moment, std::ostream* out) {
  *out << moment.name;
}

// The write call an event comes in: the run's one write, or a statement's.
int writeNumber(const BreakMoment& moment) {
  if (moment.at != At::Write) {
    return 0;
  }
  if (moment.number != kLastWrite) {
    return moment.number;
  }
  return moment.flush == FlushPolicy::WholeRun ? 1 : static_cast<int>(runStatements().size());
}

// How many statements the run has ended at draw `number`, as a console that
// keeps every statement sees it.
std::size_t statementsBeforeDraw(int number) {
  support::EventLog events;
  support::CapturingConsole console(&events);
  support::ScriptedRandom random(support::drawsForGroups(kGroups), &events);
  EXPECT_EQ(support::runExerciseOn(console, random), 0);
  std::size_t statements = 0;
  int draws = 0;
  for (const std::string& event : events) {
    if (event == "draw" && ++draws == number) {
      return statements;
    }
    statements += event == "statement" ? 1 : 0;
  }
  ADD_FAILURE() << "the run makes " << draws << " draws, not " << number;
  return statements;
}

// The scripted draws, with the event delivered at the seed or at one draw.
class BreakingRandom final : public RandomSource {
 public:
  explicit BreakingRandom(const BreakMoment& moment)
      : event_(moment.event),
        breakingDraw_(moment.at == At::Seed   ? 0
                      : moment.at == At::Draw ? moment.number
                                              : -1) {}

  void seedFromClock() override {
    script_.seedFromClock();
    if (breakingDraw_ == 0) {
      breakAndLook(event_);
    }
  }
  std::int16_t random(std::int16_t n) override {
    if (++draws_ == breakingDraw_) {
      breakAndLook(event_);
    }
    return script_.random(n);
  }

 private:
  support::ScriptedRandom script_{support::drawsForGroups(kGroups)};
  DWORD event_;
  int breakingDraw_;
  int draws_ = 0;
};

// The write call a break comes in, and the event; every call is the system's.
int breakingWrite = 0;
DWORD writeEvent = CTRL_C_EVENT;
int writesMade = 0;

long breakInAWrite(HANDLE output, const char* bytes, std::size_t size, int& error) noexcept {
  if (++writesMade == breakingWrite) {
    breakAndLook(writeEvent);
  }
  return systemWrite(output, bytes, size, error);
}

// In a child process: the whole run, driven as main() drives it, into a file.
void runWithAnEvent(const BreakMoment& moment, const std::string& path) {
  SystemBreaks& breaks = childBreaks();
  const HANDLE file = createFile(path);
  breakingWrite = writeNumber(moment);
  writeEvent = moment.event;
  support::ProgramConsole program({.output = file,
                                   .reportFallback = file,
                                   .flush = moment.flush,
                                   .write = breakInAWrite,
                                   .close = systemClose},
                                  &breaks);
  BreakingRandom random(moment);
  exitWith(support::runExerciseOn(program.console, random));
}

class Win32BreakMomentTest : public ::testing::TestWithParam<BreakMoment> {};

// A break is handled when the run next finishes a statement: the statement
// under way when it came ends too, and every ended statement reaches the
// output, then ^C and a line end, status 255. Another event changes nothing.
TEST_P(Win32BreakMomentTest, ABreakEndsTheRunAtItsNextStatement) {
  const BreakMoment& moment = GetParam();
  const ChildFiles files;
  const std::vector<support::RunStatement> statements = runStatements();
  std::size_t ended = 0;  // when the event comes
  if (moment.at == At::Draw) {
    ended = statementsBeforeDraw(moment.number);
  } else if (moment.at == At::Write) {
    ended = moment.flush == FlushPolicy::WholeRun ? statements.size()
                                                  : static_cast<std::size_t>(writeNumber(moment));
  }
  const std::size_t written =
      isBreak(moment.event) ? std::min(ended + 1, statements.size()) : statements.size();
  std::string expected;
  for (std::size_t index = 0; index < written; ++index) {
    expected += statements[index].text;
  }
  if (isBreak(moment.event)) {
    expected += kBreakEnding;
  }
  EXPECT_EXIT(runWithAnEvent(moment, files.output()),
              ::testing::ExitedWithCode(isBreak(moment.event) ? kBreakExitStatus : 0), "");
  EXPECT_EQ(support::readFile(files.output()), expected);
}

constexpr auto kWhole = FlushPolicy::WholeRun;
constexpr auto kEach = FlushPolicy::EachStatement;

INSTANTIATE_TEST_SUITE_P(
    Moments, Win32BreakMomentTest,
    ::testing::Values(
        BreakMoment{"CtrlCAtTheSeed", CTRL_C_EVENT, kWhole, At::Seed, 0},
        BreakMoment{"CtrlBreakAtTheFirstDraw", CTRL_BREAK_EVENT, kWhole, At::Draw, 1},
        BreakMoment{"CtrlCMidListing", CTRL_C_EVENT, kEach, At::Draw, 20},
        BreakMoment{"CtrlBreakInARowSymbolsWrite", CTRL_BREAK_EVENT, kEach, At::Write, 40},
        BreakMoment{"CtrlCInTheVerdictsWrite", CTRL_C_EVENT, kEach, At::Write, kLastWrite},
        BreakMoment{"CtrlBreakInTheRunsOneWrite", CTRL_BREAK_EVENT, kWhole, At::Write, kLastWrite},
        BreakMoment{"ClosingTheWindowMidListing", CTRL_CLOSE_EVENT, kWhole, At::Draw, 20},
        BreakMoment{"LoggingOffInAStatementsWrite", CTRL_LOGOFF_EVENT, kEach, At::Write, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// In a child process: the routine is called while the run's thread goes on
// working and does not look at the breaks; the routine cannot know that it
// never will, and returns in its own time. What the output had then is kept
// for the test; then the run's thread finishes its statement.
void breakWhileTheRunWorks(const ChildFiles& files) {
  SystemBreaks breaks;
  const HANDLE file = createFile(files.output());
  support::ProgramConsole program(
      {.output = file, .reportFallback = file, .flush = kEach, .close = systemClose}, &breaks);
  support::bufferPartOfARun(program.console);
  const HANDLE routine = startTheRoutine(CTRL_C_EVENT);
  while (WaitForSingleObject(routine, 0) == WAIT_TIMEOUT) {
    // The run's thread works on, and is never stopped for the routine.
  }
  DWORD answer = FALSE;
  GetExitCodeThread(routine, &answer);
  if (answer != TRUE) {
    ExitProcess(kRoutineAnsweredOtherwise);
  }
  support::writeFile(files.earlier(), support::readFile(files.output()));
  if (program.console.finishStatement(3)) {
    ExitProcess(kWentOnAfterTheBreak);
  }
  exitAfter(program.console.finishRun());
}

TEST(Win32BreakTest, TheRoutineNeverWritesTheRunsThreadEndsTheRunAtItsNextStatement) {
  const ChildFiles files;
  EXPECT_EXIT(breakWhileTheRunWorks(files), ::testing::ExitedWithCode(kBreakExitStatus), "");
  EXPECT_EQ(support::readFile(files.earlier()), support::kEndedPartOfTheRun)
      << "only the statements flushed before the break";
  EXPECT_EQ(support::readFile(files.output()),
            std::string(support::kEndedPartOfTheRun) + "7" + std::string(kBreakEnding));
}

// A pipe whose write waits until a reader has taken every byte of it: one of
// a byte, which nobody reads until the test says so.
struct PipeWithNoRoom {
  PipeWithNoRoom() { CreatePipe(&read, &write, nullptr, 1); }

  // Waits until a write waits in the pipe; ends the child where the pipe's
  // write end is closed first.
  void awaitWrite() const {
    DWORD waiting = 0;
    while (PeekNamedPipe(read, nullptr, 0, nullptr, &waiting, nullptr) != 0 && waiting == 0) {
      Sleep(1);
    }
    if (waiting == 0) {
      ExitProcess(kNoWriteWaited);
    }
  }
  std::string take(std::size_t count) const {
    std::string taken(count, '\0');
    std::size_t done = 0;
    DWORD size = 0;
    while (done < count && ReadFile(read, taken.data() + done, static_cast<DWORD>(count - done),
                                    &size, nullptr) != 0) {
      done += size;
    }
    taken.resize(done);
    return taken;
  }
  // Everything until the write end is closed.
  std::string takeAll() const {
    std::string taken;
    char buffer[4096];
    DWORD size = 0;
    while (ReadFile(read, buffer, sizeof buffer, &size, nullptr) != 0) {
      taken.append(buffer, size);
    }
    return taken;
  }

  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

void routineOnThisThread() {
  if (onConsoleControl(CTRL_C_EVENT) != TRUE) {
    ExitProcess(kRoutineAnsweredOtherwise);
  }
}

// In a child process: the run's one write waits on a pipe nobody reads when
// the routine is called on a thread of its own. The routine returns once the
// run's thread has looked at the breaks, which it does only after its write
// returned, interrupted. Then either the pipe is read to its end, or a second
// break comes while the ending's own write waits.
void breakWhileTheRunsWriteWaits(const ChildFiles& files, bool secondBreak) {
  SystemBreaks breaks;
  const PipeWithNoRoom pipe;
  support::ProgramConsole program(
      {.output = pipe.write, .reportFallback = pipe.write, .flush = kWhole, .close = systemClose},
      &breaks);
  support::bufferPartOfARun(program.console);
  auto system = [&] {
    pipe.awaitWrite();
    routineOnThisThread();
    if (!secondBreak) {
      support::writeFile(files.output(), pipe.takeAll());
      return;
    }
    // The interrupted write's bytes are gone: any now waiting are the ending's.
    pipe.awaitWrite();
    routineOnThisThread();
    // The run's thread has seen the second break after its write returned
    // interrupted: it must end the program now, and write nothing more.
    pipe.awaitWrite();
    ExitProcess(kWroteAfterTheSecondBreak);
  };
  const HANDLE other = startThread(system);
  const OutputEnd end = program.console.finishRun();
  if (!secondBreak) {
    WaitForSingleObject(other, INFINITE);
  }
  exitAfter(end);
}

TEST(Win32BreakTest, TheFirstBreakInterruptsTheRunsWaitingWriteAndTheRunsThreadWritesTheEnding) {
  const ChildFiles files;
  EXPECT_EXIT(breakWhileTheRunsWriteWaits(files, false),
              ::testing::ExitedWithCode(kBreakExitStatus), "");
  EXPECT_EQ(support::readFile(files.output()),
            std::string(support::kEndedPartOfTheRun) + std::string(kBreakEnding))
      << "the ended statements once, not the open one";
}

TEST(Win32BreakTest, ASecondBreakWhileTheEndingsWriteWaitsForRoomEndsTheProgramAtOnce) {
  const ChildFiles files;
  EXPECT_EXIT(breakWhileTheRunsWriteWaits(files, true), ::testing::ExitedWithCode(kBreakExitStatus),
              "");
}

// In a child process: statements flushed one at a time, as to a console;
// the second one's write waits with three of its bytes taken when the break
// comes. Those three stay, and ^C follows them.
void breakInAStatementsWrite(const ChildFiles& files) {
  SystemBreaks breaks;
  const PipeWithNoRoom pipe;
  support::ProgramConsole program(
      {.output = pipe.write, .reportFallback = pipe.write, .flush = kEach, .close = systemClose},
      &breaks);
  auto system = [&] {
    std::string received = pipe.take(5);  // CR LF, and three of the eight stars
    routineOnThisThread();
    received += pipe.takeAll();
    support::writeFile(files.output(), received);
  };
  const HANDLE other = startThread(system);
  program.console.endLine();
  const bool firstGoesOn = program.console.finishStatement(1);
  program.console.writeText("********");
  if (!firstGoesOn || program.console.finishStatement(2)) {
    ExitProcess(kWentOnAfterTheBreak);
  }
  const OutputEnd end = program.console.finishRun();
  WaitForSingleObject(other, INFINITE);
  exitAfter(end);
}

TEST(Win32BreakTest, FlushedAStatementAtATimeTheStatementABreakInterruptedIsLeftPartlyWritten) {
  const ChildFiles files;
  EXPECT_EXIT(breakInAStatementsWrite(files), ::testing::ExitedWithCode(kBreakExitStatus), "");
  EXPECT_EQ(support::readFile(files.output()), "\r\n***" + std::string(kBreakEnding));
}

// kernel32's function `name` as this program imports it (WriteFile, which
// systemWrite calls, say); null where the import table holds no such entry.
ULONG_PTR* importedFromKernel32(const char* name) {
  auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0) {
      continue;
    }
    const auto* names =
        reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        continue;
      }
      const auto* import =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(import->Name), name) == 0) {
        return &slots->u1.Function;
      }
    }
  }
  return nullptr;
}

ULONG_PTR* importedWriteFile() {
  return importedFromKernel32("WriteFile");
}

using WriteFileCall = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
WriteFileCall systemsWriteFile = nullptr;

// The write call to the output that a break cancels, and how much of it the
// system took before; the error the call fails with, which is a break's only
// when it is ERROR_OPERATION_ABORTED.
HANDLE cancelledOutput = nullptr;
int cancelledCall = 0;
DWORD takenBeforeTheCancel = 0;
DWORD cancelledCallsError = ERROR_OPERATION_ABORTED;
int callsToTheOutput = 0;

// WriteFile as the system answers a write that another thread cancelled after
// it had taken part of the bytes: that part is written, a break comes, and
// the call fails as cancelled, with the part's size in `written`.
BOOL WINAPI writeFileCancelledAfterPart(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                                        LPOVERLAPPED overlapped) {
  if (file != cancelledOutput || ++callsToTheOutput != cancelledCall) {
    return systemsWriteFile(file, bytes, size, written, overlapped);
  }
  if (systemsWriteFile(file, bytes, std::min(size, takenBeforeTheCancel), written, overlapped) ==
      0) {
    return FALSE;
  }
  if (cancelledCallsError == ERROR_OPERATION_ABORTED) {
    breakAndLook(CTRL_C_EVENT);
  }
  SetLastError(cancelledCallsError);
  return FALSE;
}

// Puts writeFileCancelledAfterPart in WriteFile's place for this process.
void cancelAWriteAfterPart(HANDLE output, int call, DWORD taken) {
  ULONG_PTR* const slot = importedWriteFile();
  if (slot == nullptr) {
    ExitProcess(kNoWriteFileImport);
  }
  cancelledOutput = output;
  cancelledCall = call;
  takenBeforeTheCancel = taken;
  systemsWriteFile = reinterpret_cast<WriteFileCall>(*slot);
  DWORD access = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &access);
  *slot = reinterpret_cast<ULONG_PTR>(&writeFileCancelledAfterPart);
  VirtualProtect(slot, sizeof *slot, access, &access);
}

// Which write a break cancels after the system took part of it: the run's
// (the first break), or the ending's (a second break, after a first at a
// statement).
enum class CancelledWrite { TheRuns, TheEndings };

struct PartCase {
  const char* name;
  CancelledWrite write;
  std::string_view received;
  DWORD taken = 3;  // the bytes the system took before the call failed
  // The call's error: a cancel, or a failure of the system's that still
  // reports the bytes it took.
  DWORD error = ERROR_OPERATION_ABORTED;
  int status = kBreakExitStatus;  // or the failed run's code
};

void PrintTo(const PartCase& partCase, std::ostream* out) {
  *out << partCase.name;
}

// In a child process: the buffered part of a run, into a file, whose first
// write a break cancels after part of it, or the system fails after part of
// it; a failed run ends with its code.
void cancelAfterPart(const PartCase& partCase, const ChildFiles& files) {
  SystemBreaks& breaks = childBreaks();
  const HANDLE file = createFile(files.output());
  cancelledCallsError = partCase.error;
  cancelAWriteAfterPart(file, 1, partCase.taken);
  support::ProgramConsole program(
      {.output = file, .reportFallback = file, .flush = kWhole, .close = systemClose}, &breaks);
  support::bufferPartOfARun(program.console);
  if (partCase.write == CancelledWrite::TheEndings) {
    breakAndLook(CTRL_C_EVENT);
    if (program.console.finishStatement(3)) {
      ExitProcess(kWentOnAfterTheBreak);
    }
  }
  const OutputEnd end = program.console.finishRun();
  if (end == OutputEnd::Failed && partCase.error != ERROR_OPERATION_ABORTED) {
    exitWith(program.console.fault().errorCode);
  }
  exitAfter(end);
}

class Win32PartWrittenTest : public ::testing::TestWithParam<PartCase> {};

// The bytes a cancelled write took are written: the write goes on after them,
// and a second break finds the ending making progress. A failure of the
// system's that reports bytes all the same is no cancel: the run fails there.
TEST_P(Win32PartWrittenTest, AWriteCancelledAfterPartOfItsBytesMadeProgress) {
  const ChildFiles files;
  EXPECT_EXIT(cancelAfterPart(GetParam(), files), ::testing::ExitedWithCode(GetParam().status), "");
  EXPECT_EQ(support::readFile(files.output()), GetParam().received);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, Win32PartWrittenTest,
    ::testing::Values(
        PartCase{"TheRunsWrite", CancelledWrite::TheRuns, "\r\n66 81 ^C\r\n"},
        PartCase{"TheEndingsWrite", CancelledWrite::TheEndings, "\r\n66 81 7^C\r\n"},
        // What the system took is counted once, from one byte on;
        // a cancel before any byte is an interrupted call.
        PartCase{"TheRunsWriteAfterOneByte", CancelledWrite::TheRuns, "\r\n66 81 ^C\r\n", 1},
        PartCase{"TheRunsWriteBeforeAnyByte", CancelledWrite::TheRuns, "\r\n66 81 ^C\r\n", 0},
        PartCase{"TheEndingsWriteAfterOneByte", CancelledWrite::TheEndings, "\r\n66 81 7^C\r\n", 1},
        // A failure that reports bytes, coded on either side of a
        // cancel's, is no progress: the run fails with its code, and
        // nothing more is written.
        PartCase{"FailedWithERROR_NO_DATAAfterPart", CancelledWrite::TheRuns, "\r\n6", 3,
                 ERROR_NO_DATA, 113},
        PartCase{"FailedWithERROR_IO_DEVICEAfterPart", CancelledWrite::TheRuns, "\r\n6", 3,
                 ERROR_IO_DEVICE, 112}),
    [](const auto& info) { return std::string(info.param.name); });

// The control routine's thread, and whether it has paused since it began:
// kernel32's Sleep stands in for the pause, which only the routine's thread
// takes up here.
std::atomic<DWORD> routineThread{0};
std::atomic<bool> routinePaused{false};
using SleepCall = void(WINAPI*)(DWORD);
SleepCall systemsSleep = nullptr;

void WINAPI sleepNotingTheRoutinesPause(DWORD milliseconds) {
  // Sleep(0) only yields the processor: no pause.
  if (GetCurrentThreadId() == routineThread.load() && milliseconds > 0) {
    routinePaused = true;
  }
  systemsSleep(milliseconds);
}

// The routine for a Ctrl-C, started on a thread of its own, as the system
// starts it, and known by its thread id before it runs.
std::atomic<HANDLE> routineForABreak{nullptr};
std::atomic<bool> firstWriteReturned{false};

// The run's first write: a break comes just before it, and the routine's
// first cancel finds no write to cancel. Only once the routine pauses (or,
// unpaced, has ended) does the write begin, on a pipe with no room, so that
// only a cancel that comes after the pause can end it.
long breakJustBeforeTheWrite(HANDLE output, const char* bytes, std::size_t size,
                             int& error) noexcept {
  if (routineForABreak.load() == nullptr) {
    DWORD id = 0;
    const HANDLE routine =
        CreateThread(nullptr, 0, callTheRoutine, reinterpret_cast<void*>(UINT_PTR{CTRL_C_EVENT}),
                     CREATE_SUSPENDED, &id);
    routineThread = id;
    routineForABreak = routine;
    ResumeThread(routine);
    while (!routinePaused.load() && WaitForSingleObject(routine, 0) == WAIT_TIMEOUT) {
      SwitchToThread();
    }
    const long written = systemWrite(output, bytes, size, error);
    firstWriteReturned = true;
    return written;
  }
  return systemWrite(output, bytes, size, error);
}

// In a child process: the buffered part of a run, into a pipe nobody reads
// until the routine has returned; it returns once the run's thread has seen
// the break, so by then the waiting write must have been cancelled. The
// pipe is then read to its end.
void breakJustBeforeAWaitingWrite(const ChildFiles& files) {
  SystemBreaks& breaks = childBreaks();
  ULONG_PTR* const slot = importedFromKernel32("Sleep");
  if (slot == nullptr) {
    ExitProcess(kNoSleepImport);
  }
  systemsSleep = reinterpret_cast<SleepCall>(*slot);
  DWORD access = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &access);
  *slot = reinterpret_cast<ULONG_PTR>(&sleepNotingTheRoutinesPause);
  VirtualProtect(slot, sizeof *slot, access, &access);
  const PipeWithNoRoom pipe;
  support::ProgramConsole program({.output = pipe.write,
                                   .reportFallback = pipe.write,
                                   .flush = kWhole,
                                   .write = breakJustBeforeTheWrite,
                                   .close = systemClose},
                                  &breaks);
  support::bufferPartOfARun(program.console);
  auto system = [&] {
    while (routineForABreak.load() == nullptr ||
           WaitForSingleObject(routineForABreak.load(), 0) != WAIT_OBJECT_0) {
      SwitchToThread();
    }
    if (!firstWriteReturned.load()) {
      ExitProcess(kBreakMissedByAWaitingWrite);  // the routine gave up on a write that waits on
    }
    support::writeFile(files.output(), pipe.takeAll());
  };
  const HANDLE other = startThread(system);
  const OutputEnd end = program.console.finishRun();
  WaitForSingleObject(other, INFINITE);
  exitAfter(end);
}

// The routine's cancels are paced: a break that comes just before a write
// that will wait, whose first cancel is lost, still cuts the write short, and
// the run ends with every ended statement and ^C.
TEST(Win32BreakTest, ABreakJustBeforeAWriteThatWaitsIsStillSeen) {
  const ChildFiles files;
  EXPECT_EXIT(breakJustBeforeAWaitingWrite(files), ::testing::ExitedWithCode(kBreakExitStatus), "");
  EXPECT_EQ(support::readFile(files.output()),
            std::string(support::kEndedPartOfTheRun) + std::string(kBreakEnding));
}

// A close that a break follows at once, once the handle is closed.
int closeThenBreak(HANDLE output) noexcept {
  const int error = systemClose(output);
  breakAndLook(CTRL_C_EVENT);
  return error;
}

// In a child process: a whole run into a file, and a break once the output is
// closed: inside the close call, or once the run has returned.
void breakAfterTheClose(bool inTheCloseCall, const std::string& path) {
  SystemBreaks& breaks = childBreaks();
  const HANDLE file = createFile(path);
  support::ProgramConsole program({.output = file,
                                   .reportFallback = file,
                                   .flush = kWhole,
                                   .close = inTheCloseCall ? closeThenBreak : systemClose},
                                  &breaks);
  support::ScriptedRandom random(support::drawsForGroups(kGroups));
  const int status = support::runExerciseOn(program.console, random);
  if (!inTheCloseCall) {
    breakAndLook(CTRL_C_EVENT);
  }
  exitWith(status);
}

class Win32AfterTheCloseTest : public ::testing::TestWithParam<bool> {};

TEST_P(Win32AfterTheCloseTest, ABreakOnceTheOutputIsClosedChangesNothing) {
  const ChildFiles files;
  EXPECT_EXIT(breakAfterTheClose(GetParam(), files.output()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(support::readFile(files.output()), support::expectedRunText(support::rowOf(kGroups)));
}

INSTANTIATE_TEST_SUITE_P(Moments, Win32AfterTheCloseTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "InTheCloseCall" : "OnceTheRunHasReturned";
});

// A write call that a break follows whenever the system refuses it.
long refuseThenBreak(HANDLE output, const char* bytes, std::size_t size, int& error) noexcept {
  const long written = systemWrite(output, bytes, size, error);
  if (written < 0) {
    breakAndLook(CTRL_C_EVENT);
  }
  return written;
}

// In a child process: a whole run into a pipe nobody will read, whose first
// write the system refuses; a break follows that refusal and the report's on
// the same output, before the report goes to the file.
void breakAfterARefusal(FlushPolicy flush, const std::string& path) {
  SystemBreaks& breaks = childBreaks();
  const HANDLE report = createFile(path);
  Pipe output;
  output.closeRead();
  support::ProgramConsole program({.output = output.writeEnd(),
                                   .reportFallback = report,
                                   .flush = flush,
                                   .write = refuseThenBreak,
                                   .close = systemClose},
                                  &breaks);
  support::ScriptedRandom random(support::drawsForGroups(kGroups));
  exitWith(support::runExerciseOn(program.console, random));
}

class Win32AfterAFailureTest : public ::testing::TestWithParam<FlushPolicy> {};

TEST_P(Win32AfterAFailureTest, ABreakWithARefusalChangesNothing) {
  const ChildFiles files;
  EXPECT_EXIT(breakAfterARefusal(GetParam(), files.output()), ::testing::ExitedWithCode(113), "");
  EXPECT_EQ(support::readFile(files.output()), "Runtime error 113 at 0001:0001.\r\n");
}

INSTANTIATE_TEST_SUITE_P(FlushPolicies, Win32AfterAFailureTest, ::testing::Values(kEach, kWhole),
                         [](const auto& info) { return std::string(flushPolicyName(info.param)); });

}  // namespace
}  // namespace symbols
