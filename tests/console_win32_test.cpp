// The console over the Windows output handles: hand-overs, error codes, and
// the control routine's own path.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/run_storage.h"
#include "console/break/console_control-win32.h"
#include "console/break/system_breaks.h"
#include "console/output/output_console.h"
#include "console/output/output_error.h"
#include "console/output/standard_output.h"
#include "console/random/clock_random_source.h"
#include "tests/support/files.h"
#include "tests/support/held_run.h"
#include "tests/support/printers.h"
#include "tests/support/program_console.h"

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
  EXPECT_EQ(setup.handOver, HandOver::WholeRun);
  EXPECT_EQ(setup.screenClearing, ScreenClearing::None);
  EXPECT_NE(setup.close, nullptr) << "the program's output is closed and checked";
}

TEST(Win32ConsoleTest, BothHandOversWriteTheBytesAsTheyStand) {
  for (const HandOver handOver : {HandOver::EachStatement, HandOver::WholeRun}) {
    SCOPED_TRACE(handOverName(handOver));
    Pipe pipe;
    testing::ProgramConsole program({pipe.writeEnd(), pipe.writeEnd(), handOver});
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
  for (const HandOver handOver : {HandOver::EachStatement, HandOver::WholeRun}) {
    SCOPED_TRACE(handOverName(handOver));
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
    testing::ProgramConsole program({target, fallback.writeEnd(), handOver});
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

// A mark left in a C stream's buffer, in the file `path`: the process's exit
// work (ExitProcess) flushes it there, the break's end of the program
// (TerminateProcess) does not.
void leaveExitWorkMark(const std::string& path) {
  static std::FILE* stream = nullptr;
  stream = std::fopen(path.c_str(), "w");
  std::setvbuf(stream, nullptr, _IOFBF, 4096);
  std::fputs("[exit work]", stream);
}

DWORD WINAPI deliver(void* event) {
  return static_cast<DWORD>(
      onConsoleControl(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(event))));
}

// In a child process: a console that holds the whole run in a file is in the
// middle of it when the control routine is called for `event`, on a thread
// of its own, as the system calls it.
void breakWhileCollecting(const std::string& path, DWORD event) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  leaveExitWorkMark(path + ".exit");
  static RunStorage storage;
  OutputConsole console({file, file, HandOver::WholeRun, ScreenClearing::None}, storage.bytes,
                        storage.statements, storage.breakState);
  prepareSignals(storage.breakState);
  testing::holdPartOfARun(console);
  HANDLE thread =
      CreateThread(nullptr, 0, deliver, reinterpret_cast<void*>(UINT_PTR{event}), 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD handled = TRUE;
  GetExitCodeThread(thread, &handled);
  if (handled == FALSE) {
    ExitProcess(7);  // the event is not a break: the program goes on
  }
}

class Win32BreakTest : public ::testing::TestWithParam<DWORD> {};

// The death test's child runs the test again from its start, so the file's
// name must be the same in both processes: the first makes a unique one and
// hands it on in the environment, which the child inherits.
std::string breakOutputPath() {
  constexpr const char* kVariable = "SYMBOLS_BREAK_TEST_OUTPUT";
  char inherited[MAX_PATH] = {};
  if (GetEnvironmentVariableA(kVariable, inherited, MAX_PATH) != 0) {
    return inherited;
  }
  char folder[MAX_PATH] = {};
  char path[MAX_PATH] = {};
  EXPECT_NE(GetTempPathA(MAX_PATH, folder), 0U);
  EXPECT_NE(GetTempFileNameA(folder, "sym", 0, path), 0U);
  SetEnvironmentVariableA(kVariable, path);
  return path;
}

// Forgets the file's name once the test is over, so that the next one makes its own.
void forgetBreakOutput(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(path + ".exit");
  SetEnvironmentVariableA("SYMBOLS_BREAK_TEST_OUTPUT", nullptr);
}

TEST_P(Win32BreakTest, ABreakHandsOverTheEndedStatementsWritesCaretCAndEnds255) {
  const std::string path = breakOutputPath();
  EXPECT_EXIT(breakWhileCollecting(path, GetParam()), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(testing::readFile(path), std::string(testing::kEndedPartOfTheRun) + "^C\r\n");
  EXPECT_EQ(testing::readFile(path + ".exit"), "") << "no exit work beside the stopped run";
  forgetBreakOutput(path);
}

INSTANTIATE_TEST_SUITE_P(Events, Win32BreakTest, ::testing::Values(CTRL_C_EVENT, CTRL_BREAK_EVENT),
                         [](const auto& info) {
                           return info.param == CTRL_C_EVENT ? "CtrlC" : "CtrlBreak";
                         });

TEST(Win32BreakTest, ClosingTheWindowIsLeftToTheSystem) {
  const std::string path = breakOutputPath();
  EXPECT_EXIT(breakWhileCollecting(path, CTRL_CLOSE_EVENT), ::testing::ExitedWithCode(7), "");
  forgetBreakOutput(path);
}

// A write call inside which a Ctrl-C comes, as the system calls the routine on
// a thread of its own while the run's thread waits in the write; the call then
// takes one byte.
// The routine, called for Ctrl-C on a thread of its own and waited for; where
// it did not say it handled the event, the output says so.
void deliverAndWait(HANDLE output) {
  HANDLE thread = CreateThread(nullptr, 0, deliver, reinterpret_cast<void*>(UINT_PTR{CTRL_C_EVENT}),
                               0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD handled = FALSE;
  GetExitCodeThread(thread, &handled);
  CloseHandle(thread);
  if (handled != TRUE) {
    int ignored = 0;
    (void)systemWrite(output, "[not handled]", 13, ignored);
  }
}

long breakInsideTheWrite(HANDLE output, const char* bytes, std::size_t size, int& error) noexcept {
  static bool broken = false;
  if (!broken) {
    broken = true;
    deliverAndWait(output);
    size = 1;
  }
  return systemWrite(output, bytes, size, error);
}

// In a child process: the run's one write is under way when the break comes.
void breakWhileWriting(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  static RunStorage storage;
  OutputConsole console({file, file, HandOver::WholeRun, ScreenClearing::None, breakInsideTheWrite},
                        storage.bytes, storage.statements, storage.breakState);
  prepareSignals(storage.breakState);
  testing::holdPartOfARun(console);
  (void)console.finishStatement(3);
  (void)console.finishRun();
}

TEST(Win32BreakTest, ABreakWhileTheRunsWriteIsUnderWayLosesNothingOfIt) {
  const std::string path = breakOutputPath();
  EXPECT_EXIT(breakWhileWriting(path), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(testing::readFile(path), std::string(testing::kEndedPartOfTheRun) + "7^C\r\n");
  forgetBreakOutput(path);
}

// The run's steps, and a write call that, made by the routine's thread, looks
// whether the run goes on beside it, for 200 ms, and says so in the output.
std::atomic<long> runSteps{0};
DWORD runThreadId = 0;

long watchTheRun(HANDLE output, const char* bytes, std::size_t size, int& error) noexcept {
  if (GetCurrentThreadId() != runThreadId) {
    const long before = runSteps.load();
    for (int look = 0; look < 200 && runSteps.load() == before; ++look) {
      Sleep(1);
    }
    if (runSteps.load() != before) {
      int ignored = 0;
      (void)systemWrite(output, "[the run went on]", 17, ignored);
    }
  }
  return systemWrite(output, bytes, size, error);
}

// In a child process: the run goes on working between two statements while
// the control routine is called on a thread of its own. The routine stops the
// run's thread before it writes.
void breakWhileTheRunGoesOn(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  static RunStorage storage;
  runThreadId = GetCurrentThreadId();
  OutputConsole console({file, file, HandOver::WholeRun, ScreenClearing::None, watchTheRun},
                        storage.bytes, storage.statements, storage.breakState);
  prepareSignals(storage.breakState);
  testing::holdPartOfARun(console);
  CloseHandle(CreateThread(nullptr, 0, deliver, reinterpret_cast<void*>(UINT_PTR{CTRL_C_EVENT}), 0,
                           nullptr));
  for (;;) {
    runSteps.fetch_add(1);
  }
}

TEST(Win32BreakTest, TheRunsThreadIsStoppedBeforeTheRoutineWrites) {
  const std::string path = breakOutputPath();
  EXPECT_EXIT(breakWhileTheRunGoesOn(path), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(testing::readFile(path), std::string(testing::kEndedPartOfTheRun) + "^C\r\n");
  forgetBreakOutput(path);
}

// The control routine, called again once the first call's write is stuck on
// a pipe nobody reads.
HANDLE stuckPipe = nullptr;

DWORD WINAPI deliverOnceStuck(void* /*unused*/) {
  DWORD waiting = 0;
  while (PeekNamedPipe(stuckPipe, nullptr, 0, nullptr, &waiting, nullptr) != 0 && waiting == 0) {
    Sleep(1);
  }
  return static_cast<DWORD>(onConsoleControl(CTRL_C_EVENT));
}

// In a child process: the first break's write of the held run is stuck; a
// second break ends the program at once. (Wine delivers no second console
// event while the first routine runs, so the routine is called directly.)
void secondBreakWhileTheFirstIsStuck() {
  HANDLE pipeWrite = nullptr;
  CreatePipe(&stuckPipe, &pipeWrite, nullptr, 1);
  static RunStorage storage;
  OutputConsole console({pipeWrite, pipeWrite, HandOver::WholeRun, ScreenClearing::None},
                        storage.bytes, storage.statements, storage.breakState);
  prepareSignals(storage.breakState);
  testing::holdPartOfARun(console);
  HANDLE second = CreateThread(nullptr, 0, deliverOnceStuck, nullptr, 0, nullptr);
  CloseHandle(CreateThread(nullptr, 0, deliver, reinterpret_cast<void*>(UINT_PTR{CTRL_C_EVENT}), 0,
                           nullptr));
  WaitForSingleObject(second, INFINITE);
}

TEST(Win32BreakTest, ASecondBreakWhileTheFirstOnesWriteIsStuckEndsTheProgramAtOnce) {
  EXPECT_EXIT(secondBreakWhileTheFirstIsStuck(), ::testing::ExitedWithCode(255), "");
}

// A write call that, made by the first break's routine for the held run,
// brings a second break inside it, waits for that one's routine, and then
// takes one byte: the ending goes on.
DWORD endingThreadId = 0;

long secondBreakInsideTheEnding(HANDLE output, const char* bytes, std::size_t size,
                                int& error) noexcept {
  if (endingThreadId == 0 && GetCurrentThreadId() != runThreadId) {
    endingThreadId = GetCurrentThreadId();
    deliverAndWait(output);
    size = 1;
  }
  return systemWrite(output, bytes, size, error);
}

// In a child process: the first break writes the held run when a second one
// comes.
void secondBreakWhileTheEndingGoesOn(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  static RunStorage storage;
  runThreadId = GetCurrentThreadId();
  OutputConsole console(
      {file, file, HandOver::WholeRun, ScreenClearing::None, secondBreakInsideTheEnding},
      storage.bytes, storage.statements, storage.breakState);
  prepareSignals(storage.breakState);
  testing::holdPartOfARun(console);
  deliverAndWait(file);  // not reached: the first break ends the program
}

TEST(Win32BreakTest, ASecondBreakWhileTheEndingGoesOnChangesNothing) {
  const std::string path = breakOutputPath();
  EXPECT_EXIT(secondBreakWhileTheEndingGoesOn(path), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(testing::readFile(path), std::string(testing::kEndedPartOfTheRun) + "^C\r\n");
  forgetBreakOutput(path);
}

// In a child process: the run's output refuses its write, and a break comes
// before and after the report.
void breakAfterAFailure(const std::string& path) {
  HANDLE report = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  Pipe output;
  output.closeRead();
  static RunStorage storage;
  OutputConsole console({output.writeEnd(), report, HandOver::WholeRun, ScreenClearing::None},
                        storage.bytes, storage.statements, storage.breakState);
  prepareSignals(storage.breakState);
  console.writeText("\r\n");
  (void)console.finishStatement(1);
  const int code = console.finishRun();
  deliverAndWait(report);
  console.reportFailure("report\r\n");
  deliverAndWait(report);
  ExitProcess(static_cast<UINT>(code));
}

TEST(Win32BreakTest, ABreakAfterAFailureChangesNothing) {
  const std::string path = breakOutputPath();
  EXPECT_EXIT(breakAfterAFailure(path), ::testing::ExitedWithCode(113), "");
  EXPECT_EQ(testing::readFile(path), "report\r\n");
  forgetBreakOutput(path);
}

}  // namespace
}  // namespace symbols
