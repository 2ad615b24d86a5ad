/*
 * Checks which bytes the console hands over, how it cuts them into writes, and which code and
 * statement it names when a write or the close fails. A test writes text, ends each statement with
 * finishStatement and its place, and ends the run with finishRun; both calls return the error
 * code, 0 while there is none. What went out is seen through a packet socket or a pipe, or through
 * write and close functions given to the console instead of the system's. TERM, the signal actions
 * and the recording write's static fields belong to the whole process, so tests put them back or
 * reset them.
 */
#include "console/stdout_console.h"

#include <algorithm>
#include <array>
#include <atomic>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/run_exercise.h"
#include "app/run_storage.h"
#include "console/output_error.h"
#include "console/standard_output.h"
#include "tests/support/descriptors.h"
#include "tests/support/printers.h"
#include "tests/support/run_script.h"
#include "tests/support/scripted_random.h"
#include "tests/support/system_calls.h"
#include "tests/support/test_tools.h"

namespace symbols {
namespace {

using namespace std::chrono_literals;

// A packet socket keeps each write as one message, so the test sees exactly
// how the console cut its writes.
class WriteRecorder {
 public:
  // EXPECT rather than ASSERT, because a constructor cannot hold the return that ASSERT contains.
  WriteRecorder() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_), 0); }
  ~WriteRecorder() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int writeEnd() const { return fds_[1]; }

  // Takes out what has arrived since the last call, so a second call gives later writes only.
  std::vector<std::string> writes() {
    std::vector<std::string> messages;
    char buffer[4096];
    for (;;) {
      // MSG_DONTWAIT makes recv fail once the queue is empty, and that failure ends the loop. The
      // write end has to stay open meanwhile: after its close recv would give 0, which does not
      // end the loop. A message over 4096 bytes would be cut to the buffer; the longest run below
      // has 1541.
      const ssize_t size = ::recv(fds_[0], buffer, sizeof buffer, MSG_DONTWAIT);
      if (size < 0) {
        return messages;
      }
      messages.emplace_back(buffer, static_cast<std::size_t>(size));
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

// A console over `output` with the program's own storage.
class ConsoleOver {
 public:
  // A fallback below 0 means the output itself, so a test that makes no use of reports names one
  // descriptor.
  ConsoleOver(int output, HandOver handOver, ScreenClearing screenClearing = ScreenClearing::None,
              int fallback = -1)
      : console({output, fallback < 0 ? output : fallback, handOver, screenClearing},
                storage_.bytes, storage_.statements, storage_.breakState) {}

 private:
  // Declared before the console because members are built in the order of their declaration, and
  // the console is given the parts of this storage. Placed after it, they would be handed over
  // before they were built.
  RunStorage storage_;

 public:
  StdoutConsole console;
};

TEST(StdoutConsoleTest, OnATerminalEachStatementIsHandedOverInOneWriteAsItEnds) {
  WriteRecorder recorder;
  ConsoleOver over(recorder.writeEnd(), HandOver::EachStatement);
  StdoutConsole& console = over.console;
  const std::string line = std::string(80, '*') + "\r\n";

  // With ScreenClearing::None this adds no bytes: the first message is "66 " alone.
  console.clearScreen();
  console.writeInteger(66);
  console.writeChar(' ');
  EXPECT_EQ(console.finishStatement(3), 0);
  // Reading here empties the recorder, so the comparison at the end covers the two later messages
  // only.
  EXPECT_EQ(recorder.writes(), std::vector<std::string>{"66 "}) << "handed over at its end";
  console.writeText(std::string(80, '*'));
  console.endLine();
  EXPECT_EQ(console.finishStatement(2), 0);
  // Numbers are written with nothing between them: -32768, 0 and 7 in one statement give
  // "-3276807".
  console.writeInteger(-32768);
  console.writeInteger(0);
  console.writeInteger(7);
  EXPECT_EQ(console.finishStatement(1), 0);
  EXPECT_EQ(console.finishStatement(1), 0) << "an empty statement writes nothing";
  EXPECT_EQ(console.finishRun(), 0);

  EXPECT_EQ(recorder.writes(), (std::vector<std::string>{line, "-3276807"}))
      << "no screen to clear: nothing of it is written";
}

TEST(StdoutConsoleTest, OffATerminalTheWholeRunIsHandedOverInOneWriteAtItsEnd) {
  WriteRecorder recorder;
  ConsoleOver over(recorder.writeEnd(), HandOver::WholeRun);
  StdoutConsole& console = over.console;
  std::string all;
  // 499 statements of two bytes make 998 bytes, which have to come out as a single message.
  for (int statement = 0; statement < 499; ++statement) {
    console.writeText("ab");
    all += "ab";
    EXPECT_EQ(console.finishStatement(7), 0);
  }
  EXPECT_TRUE(recorder.writes().empty()) << "nothing goes out before the run ends";
  EXPECT_EQ(console.finishRun(), 0);
  EXPECT_EQ(recorder.writes(), std::vector<std::string>{all});
}

TEST(StdoutConsoleTest, ClearsATerminalTogetherWithTheFirstStatement) {
  WriteRecorder recorder;
  ConsoleOver over(recorder.writeEnd(), HandOver::EachStatement, ScreenClearing::ControlSequence);
  StdoutConsole& console = over.console;
  // The clearing is held, not sent at once: it leaves in the same write as the line end after it.
  console.clearScreen();
  console.endLine();
  EXPECT_EQ(console.finishStatement(1), 0);
  EXPECT_EQ(recorder.writes(), std::vector<std::string>{"\x1b[H\x1b[2J\r\n"});
}

// A console with storage for 8 bytes and 2 statement ends.
class SmallStorageTest : public ::testing::TestWithParam<HandOver> {
 protected:
  // The console in each test works in these members. They exist before the test body starts and
  // outlast the local console built there.
  std::array<char, 8> bytes_{};
  std::array<StatementEnd, 2> ends_{};
  BreakState breakState_;
};

TEST_P(SmallStorageTest, TextBeyondTheStorageGoesOutInPiecesAndArrivesWhole) {
  WriteRecorder recorder;
  StdoutConsole console(
      {recorder.writeEnd(), recorder.writeEnd(), GetParam(), ScreenClearing::None}, bytes_, ends_,
      breakState_);
  std::string expected;
  for (int statement = 0; statement < 7; ++statement) {
    // The lengths are 0, 3, 6, 9, 12, 15 and 18, together 63 bytes: from the fourth statement on,
    // the text is longer than the 8 bytes of storage. Each statement has its own letter, so lost
    // or reordered text shows.
    const std::string text(static_cast<std::size_t>(statement * 3),
                           static_cast<char>('a' + statement));
    console.writeText(text);
    expected += text;
    EXPECT_EQ(console.finishStatement(1), 0);
  }
  EXPECT_EQ(console.finishRun(), 0);
  std::string received;
  for (const std::string& write : recorder.writes()) {
    EXPECT_LE(write.size(), 8U);
    received += write;
  }
  EXPECT_EQ(received, expected);
}

TEST_P(SmallStorageTest, MoreStatementsThanEndMarksHandOverWhatIsHeldFirst) {
  WriteRecorder recorder;
  StdoutConsole console(
      {recorder.writeEnd(), recorder.writeEnd(), GetParam(), ScreenClearing::None}, bytes_, ends_,
      breakState_);
  for (const char* text : {"ab", "cd", "ef"}) {
    console.writeText(text);
    EXPECT_EQ(console.finishStatement(1), 0);
  }
  EXPECT_EQ(console.finishRun(), 0);
  // There are marks for two ends, yet the whole run gives one message: the third text is already
  // held when its end finds no free mark, so all six bytes leave together and finishRun has
  // nothing left to write.
  const std::vector<std::string> expected = GetParam() == HandOver::WholeRun
                                                ? std::vector<std::string>{"abcdef"}
                                                : std::vector<std::string>{"ab", "cd", "ef"};
  EXPECT_EQ(recorder.writes(), expected);
}

TEST_P(SmallStorageTest, AFaultInAPieceNamesTheStatementThatHoldsTheFirstRefusedByte) {
  testing::skipWithoutDevice("/dev/full");
  // A skip inside a helper returns from the helper only, so the test has to leave by itself.
  if (IsSkipped()) {
    return;
  }
  // /dev/full refuses the first byte: it lies in the third statement, which
  // holds all 12 bytes of the text and so goes out before it ends.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int fallback = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  StdoutConsole console({full, fallback, GetParam(), ScreenClearing::None}, bytes_, ends_,
                        breakState_);
  // Empty statements bring no bytes but are counted, which makes the text below statement 3.
  EXPECT_EQ(console.finishStatement(1), 0) << "empty";
  EXPECT_EQ(console.finishStatement(2), 0) << "empty";
  console.writeText("0123456789ab");
  // The text overflows the storage and is refused before its statement ends, so the place is not
  // known until this call gives it.
  EXPECT_EQ(console.finishStatement(9), 110);
  console.writeText("later");
  // Later statements return the same code but leave the fault as it was: its place stays 9 and
  // does not become 4.
  EXPECT_EQ(console.finishStatement(4), 110);
  EXPECT_EQ(console.finishRun(), 110);
  EXPECT_EQ(console.fault().errorCode, 110);
  EXPECT_EQ(console.fault().place, 9);
  EXPECT_EQ(console.fault().statementNumber, 3);
  ::close(full);
  ::close(fallback);
}

INSTANTIATE_TEST_SUITE_P(HandOvers, SmallStorageTest,
                         ::testing::Values(HandOver::EachStatement, HandOver::WholeRun),
                         [](const auto& info) {
                           return info.param == HandOver::WholeRun ? "WholeRun" : "EachStatement";
                         });

TEST(StandardOutputTest, ATerminalTakesEachStatementAndAnythingElseTheWholeRun) {
  const testing::Pseudoterminal terminal;
  int pipeFds[2];
  ASSERT_TRUE(testing::openPipe(pipeFds));
  const int file = testing::openAnonymousFile();
  ASSERT_GE(file, 0);
  EXPECT_EQ(handOverFor(terminal.keyboard()), HandOver::EachStatement);
  EXPECT_EQ(handOverFor(pipeFds[1]), HandOver::WholeRun);
  EXPECT_EQ(handOverFor(file), HandOver::WholeRun);
  for (const int fd : {pipeFds[0], pipeFds[1], file}) {
    ::close(fd);
  }
}

TEST(StandardOutputTest, OnlyATerminalThatTakesControlSequencesCanBeCleared) {
  const char* previous = std::getenv("TERM");
  // A copy, since the setenv calls below may change or free what getenv pointed to.
  const std::string saved = previous != nullptr ? previous : "";
  const testing::Pseudoterminal terminal;
  const int screen = terminal.keyboard();
  int pipeFds[2];
  ASSERT_TRUE(testing::openPipe(pipeFds));

  ::setenv("TERM", "xterm-256color", 1);
  EXPECT_EQ(screenClearingFor(screen), ScreenClearing::ControlSequence);
  // Asked while TERM still names a terminal that can be cleared, so the answer rests on the
  // descriptor.
  EXPECT_EQ(screenClearingFor(pipeFds[1]), ScreenClearing::None) << "a pipe has no screen";
  ::setenv("TERM", "dumb", 1);
  EXPECT_EQ(screenClearingFor(screen), ScreenClearing::None);
  ::setenv("TERM", "", 1);
  EXPECT_EQ(screenClearingFor(screen), ScreenClearing::None);
  ::unsetenv("TERM");
  EXPECT_EQ(screenClearingFor(screen), ScreenClearing::None);

  // If TERM was unset at the start there is nothing to put back: the unsetenv above has left it
  // so.
  if (previous != nullptr) {
    ::setenv("TERM", saved.c_str(), 1);
  }
  for (const int fd : pipeFds) {
    ::close(fd);
  }
}

struct ErrnoCase {
  const char* name;
  int errnoValue;
  int code;
};

// GoogleTest finds this overload through the argument's namespace and shows the name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ErrnoCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class OutputErrorCodeTest : public ::testing::TestWithParam<ErrnoCase> {};

// The codes are not one to one: ENOSPC and EDQUOT share 110, EPIPE and ECONNRESET share 113, and
// EINVAL and ENOBUFS both give 119.
TEST_P(OutputErrorCodeTest, EachCauseHasItsOwnCode) {
  EXPECT_EQ(outputErrorCode(GetParam().errnoValue), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OutputErrorCodeTest,
    ::testing::Values(ErrnoCase{"EBADF", EBADF, 105}, ErrnoCase{"ENOSPC", ENOSPC, 110},
                      ErrnoCase{"EDQUOT", EDQUOT, 110}, ErrnoCase{"EFBIG", EFBIG, 111},
                      ErrnoCase{"EIO", EIO, 112}, ErrnoCase{"EPIPE", EPIPE, 113},
                      ErrnoCase{"ECONNRESET", ECONNRESET, 113}, ErrnoCase{"EINVAL", EINVAL, 119},
                      // Linux numbers ENOBUFS 105: that must not pass for "not open".
                      ErrnoCase{"ENOBUFS", ENOBUFS, 119}),
    [](const auto& info) { return std::string(info.param.name); });

// A descriptor set up for one fault, and the code the console must raise.
struct FaultCase {
  const char* name;
  // A function and not a descriptor: the table is built before the tests run, and each round calls
  // it anew. The test also compares it with fullDevice to see whether the device is needed.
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
// Opening succeeds, but a write to a descriptor open only for reading fails with EBADF, so the
// code is 105 as for a closed one.
int readOnlyDescriptor() {
  return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}
// The open succeeds and the fault comes with the write, which fails with ENOSPC: code 110.
int fullDevice() {
  return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
}

class ConsoleFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  // By default a write to a pipe without a reader ends the process with SIGPIPE. Ignored, the
  // signal leaves the write to fail with EPIPE, which the NoReader case expects as 113.
  void SetUp() override { previousPipeAction_ = std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::signal(SIGPIPE, previousPipeAction_); }

 private:
  void (*previousPipeAction_)(int) = SIG_DFL;
};

TEST_P(ConsoleFaultTest, AFailedWriteRaisesItsCodeAndKeepsIt) {
  if (GetParam().open == fullDevice) {
    testing::skipWithoutDevice("/dev/full");
    if (IsSkipped()) {
      return;
    }
  }
  for (const HandOver handOver : {HandOver::EachStatement, HandOver::WholeRun}) {
    SCOPED_TRACE(handOver == HandOver::WholeRun ? "whole run" : "each statement");
    const int fd = GetParam().open();
    int reportPipe[2];
    ASSERT_TRUE(testing::openPipe(reportPipe, true));
    ConsoleOver over(fd, handOver, ScreenClearing::None, reportPipe[1]);
    StdoutConsole& console = over.console;

    // With a hand-over for each statement the first write is refused at the first finishStatement,
    // with the whole run not before finishRun. The results in between are therefore dropped, and
    // only what both ways share is checked.
    console.writeText("first");
    (void)console.finishStatement(1);
    console.writeText("second");
    (void)console.finishStatement(2);
    EXPECT_EQ(console.finishRun(), GetParam().code);
    EXPECT_EQ(console.finishStatement(3), GetParam().code) << "the error stays pending";
    EXPECT_EQ(console.fault().place, 1) << "the first byte refused is the first statement's";
    EXPECT_EQ(console.fault().statementNumber, 1);

    console.reportFailure("report\r\n");
    // Filled with zeros and far larger than the 8 bytes expected, so the text read is still ended
    // by a zero for the string comparison.
    char report[64] = {};
    EXPECT_EQ(::read(reportPipe[0], report, sizeof report), 8)
        << "the report goes to the fallback when the output refuses it";
    EXPECT_STREQ(report, "report\r\n");
    ::close(reportPipe[0]);
    ::close(reportPipe[1]);
    ::close(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, ConsoleFaultTest,
                         ::testing::Values(FaultCase{"Closed", closedDescriptor, 105},
                                           FaultCase{"ReadOnly", readOnlyDescriptor, 105},
                                           FaultCase{"FullDevice", fullDevice, 110},
                                           FaultCase{"NoReader", testing::pipeWithoutReader, 113}),
                         [](const auto& info) { return std::string(info.param.name); });

// A close that fails as a network file system's may, once the last write has
// been taken: the descriptor is gone all the same.
int closeFailsWithAnIoError(int output) noexcept {
  ::close(output);
  // The error is handed back as the return value, not through errno; EIO becomes code 112.
  return EIO;
}

TEST(StdoutConsoleTest, AnErrorTheSystemReportsOnlyAtTheCloseFailsTheLastStatement) {
  WriteRecorder output;
  WriteRecorder fallback;
  // The close function really closes what it is given. With a duplicate, the recorder's own write
  // end stays open, and the recorder can still be read afterwards.
  const int console = ::dup(output.writeEnd());  // the console's own, which its close ends
  RunStorage storage;
  StdoutConsole run({console, fallback.writeEnd(), HandOver::WholeRun, ScreenClearing::None,
                     systemWrite, closeFailsWithAnIoError},
                    storage.bytes, storage.statements, storage.breakState);
  testing::ScriptedRandom random(testing::drawsForGroups(testing::alternatingGroups(10, 3)));
  // The writes succeed, so 112 can come only from the close, which has to happen before the
  // exercise returns its code.
  EXPECT_EQ(runExercise(run, random), 112);
  ASSERT_EQ(output.writes().size(), 1U) << "the whole run was written before the close";
  // 8 fixed statements, 30 codes, 30 row symbols and the verdict: 0x45.
  EXPECT_EQ(fallback.writes(), std::vector<std::string>{"Runtime error 112 at 000B:0045.\r\n"});
}

TEST(StdoutConsoleTest, AReportGoesToTheOutputWhileItTakesIt) {
  WriteRecorder output;
  WriteRecorder fallback;
  ConsoleOver over(output.writeEnd(), HandOver::EachStatement, ScreenClearing::None,
                   fallback.writeEnd());
  StdoutConsole& console = over.console;
  // No statement has to end for a report to go out: it is written at once, in one message.
  console.reportFailure("Runtime error 110 at 0003:0004.\r\n");
  EXPECT_EQ(output.writes(), std::vector<std::string>{"Runtime error 110 at 0003:0004.\r\n"});
  EXPECT_TRUE(fallback.writes().empty());
}

// Atomic because the handler adds to it on the writing thread while the reader thread waits for it
// to change.
std::atomic<int> testSignals{0};

void onTestSignal(int /*signal*/) {
  testSignals.fetch_add(1);
}

#ifdef SYS_poll
// Some Linux processors, arm64 among them, have no poll system call, and the C library's poll goes
// through ppoll there. The test waits for the call by its number, so it needs the one in use.
constexpr long kPollCall = SYS_poll;
#else
constexpr long kPollCall = SYS_ppoll;
#endif

TEST(StdoutConsoleTest, InterruptedAndWouldBlockWritesGoOnWithTheRest) {
  testing::skipWhenEmulated(
      "/proc/PID/task/TID/syscall shows the emulator's own system calls, so the blocked write "
      "cannot be waited for");
  if (IsSkipped()) {
    return;
  }
  if (testing::currentThread() == 0 || !testing::systemCallsVisible(::getpid())) {
    GTEST_SKIP() << "this system does not show where a thread waits (/proc/PID/task/TID/syscall)";
  }
  struct sigaction action {};
  action.sa_handler = onTestSignal;  // no SA_RESTART: a blocked write returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  for (const bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking descriptor" : "interrupted write");
    testing::FullPipe pipe;
    if (nonBlocking) {
      pipe.setWriterNonBlocking();  // it waits in poll for room instead
    }
    // A blocking descriptor waits inside write itself; a non-blocking one is refused there and
    // waits in poll.
    const long blockingCall = nonBlocking ? kPollCall : SYS_write;
    const std::size_t filler = pipe.fillerSize();
    std::string text;
    for (int i = 0; i < 100; ++i) {
      text += static_cast<char>('0' + i % 10);
    }
    const pthread_t writer = ::pthread_self();
    const pid_t writerThread = testing::currentThread();
    // Reset before the reader starts, or the count from the first round would end its wait for the
    // signal too early.
    testSignals = 0;
    bool interruptedWhileBlocked = false;
    bool blockedAgain = false;
    std::string received;
    // The reader interrupts this thread while it is stuck in finishStatement. It must not read
    // before both waits are done: reading makes room in the pipe, and the writer would no longer
    // be blocked.
    std::thread reader([&] {
      interruptedWhileBlocked =
          testing::waitUntilBlockedIn(blockingCall, ::getpid(), writerThread, 10);
      ::pthread_kill(writer, SIGUSR1);
      // Until the handler has run, the writer may still be in the first call, and the next check
      // would take that for the second.
      while (testSignals.load() == 0) {
        std::this_thread::yield();
      }
      // Back in the same call: the interrupted one was taken up again.
      blockedAgain = testing::waitUntilBlockedIn(blockingCall, ::getpid(), writerThread, 10);
      received = pipe.read(filler + text.size(), 10000);
    });
    ConsoleOver over(pipe.writeEnd(), HandOver::EachStatement);
    StdoutConsole& console = over.console;
    console.writeText(text);
    EXPECT_EQ(console.finishStatement(1), 0);
    // Joined before the checks, since the reader sets the two flags and the text, which are not
    // atomic.
    reader.join();
    EXPECT_TRUE(interruptedWhileBlocked);
    EXPECT_TRUE(blockedAgain);
    // The length is asserted first, because substr throws if its start lies past the end. After
    // the filler exactly the 100 bytes must follow, none lost and none sent twice across the
    // interruption.
    ASSERT_EQ(received.size(), filler + text.size());
    EXPECT_EQ(received.substr(filler), text);
  }
  ::sigaction(SIGUSR1, &previous, nullptr);
}

// A write call that takes at most `step` bytes each time, recording every call.
struct PartialWrites {
  // Static, because the console takes a plain function for its writes, which carries no object
  // along. Each round has to set the step and clear both records first.
  static inline std::size_t step = 0;
  static inline std::string taken;
  static inline std::vector<std::size_t> asked;

  static long write(int /*fd*/, const char* bytes, std::size_t size, int& /*error*/) noexcept {
    // Records the size asked for, before it is cut to the step: the test works out from it where
    // the console went on.
    asked.push_back(size);
    const std::size_t now = std::min(size, step);
    taken.append(bytes, now);
    return static_cast<long>(now);
  }
};

TEST(StdoutConsoleTest, AShortWriteGoesOnWithExactlyTheBytesNotTakenYet) {
  std::string text;
  for (int i = 0; i < 60000; ++i) {
    // The letters repeat every 23 bytes, and none of the steps is a multiple of 23, so going on
    // one step too early or too late gives other letters. For example, 4096 leaves 2 over.
    text += static_cast<char>('a' + i % 23);
  }
  // Exactly as long as the text, so the whole statement fits and the first call asks for all 60000
  // bytes.
  static std::array<char, 60000> bytes;
  std::array<StatementEnd, 2> ends{};
  BreakState breakState;
  // A step of 1 needs 60000 calls and 59999 needs two, the second for a single byte. With 4096
  // there are 15 calls, the last asking for 60000 - 14 * 4096 = 2656 bytes.
  for (const std::size_t step : {std::size_t{1}, std::size_t{4096}, std::size_t{59999}}) {
    SCOPED_TRACE("at most " + std::to_string(step) + " bytes a call");
    PartialWrites::step = step;
    PartialWrites::taken.clear();
    PartialWrites::asked.clear();
    // The numbers 1 and 2 reach no real output here: the write function ignores the descriptor.
    StdoutConsole console(
        {1, 2, HandOver::EachStatement, ScreenClearing::None, PartialWrites::write}, bytes, ends,
        breakState);
    console.writeText(text);
    EXPECT_EQ(console.finishStatement(7), 0);
    EXPECT_EQ(PartialWrites::taken, text);
    ASSERT_FALSE(PartialWrites::asked.empty());
    for (std::size_t call = 0; call < PartialWrites::asked.size(); ++call) {
      // Call 2 with a step of 4096 must ask for 60000 - 8192 = 51808 bytes. The inner minimum
      // keeps the unsigned subtraction from wrapping if there were a call too many; 0 would then
      // be expected.
      ASSERT_EQ(PartialWrites::asked[call], text.size() - std::min(text.size(), call * step))
          << "call " << call << " asks for the rest";
    }
  }
}

long takesNothing(int /*fd*/, const char* /*bytes*/, std::size_t /*size*/,
                  int& /*error*/) noexcept {
  // Neither progress nor an error number: a loop that waited for one of them would not end.
  return 0;
}

TEST(StdoutConsoleTest, AWriteThatTakesNothingAndNamesNoErrorIsAnInputOutputError) {
  RunStorage storage;
  StdoutConsole console({1, 2, HandOver::EachStatement, ScreenClearing::None, takesNothing},
                        storage.bytes, storage.statements, storage.breakState);
  console.writeText("ab");
  // The code is the same 112 that EIO gives, raised at the end of the statement whose bytes were
  // not taken.
  EXPECT_EQ(console.finishStatement(2), 112) << "and no endless retry";
  EXPECT_EQ(console.fault().statementNumber, 1);
}

TEST(StdoutConsoleTest, TheLongestRunFitsTheProgramsStorageAndGoesOutInOneWrite) {
  std::vector<std::string> longest;
  for (int group = 0; group < 49; ++group) {
    // Groups of five symbols alternate, 25 of one kind and 24 of the other, 245 symbols in all.
    longest.push_back(group % 2 == 0 ? "YYYYY" : "+*+*+");
  }
  WriteRecorder recorder;
  ConsoleOver over(recorder.writeEnd(), HandOver::WholeRun);
  testing::ScriptedRandom random(testing::drawsForGroups(longest));
  ASSERT_EQ(runExercise(over.console, random), 0);
  const std::vector<std::string> writes = recorder.writes();
  // A single message shows that neither the bytes nor the statement ends ran out of room, since
  // either would have forced an earlier hand-over.
  ASSERT_EQ(writes.size(), 1U);
  EXPECT_EQ(writes[0].size(), 1541U);
}

}  // namespace
}  // namespace symbols
