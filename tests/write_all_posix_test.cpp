// The write loop every write goes through, seen through the console and on
// its own: partial, interrupted and would-block writes, a zero-byte write, and
// the breaks that leave the rest of a write unwritten.
#include "console/output/write_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/break/break_rules.h"
#include "console/output/output_console.h"
#include "console/output/output_error.h"
#include "tests/support/descriptors.h"
#include "tests/support/fails_once_after_a_byte.h"
#include "tests/support/printers.h"
#include "tests/support/program_console.h"
#include "tests/support/scripted_breaks.h"
#include "tests/support/system_calls.h"
#include "tests/support/test_tools.h"

namespace symbols {
namespace {

// The set-up of a console over `output`, whose reports go there too; no close.
OutputConsole::Setup setupOver(int output, FlushPolicy flush, SystemWrite write = systemWrite) {
  return {.output = output, .reportFallback = output, .flush = flush, .write = write};
}

std::atomic<int> testSignals{0};

void onTestSignal(int /*signal*/) {
  testSignals.fetch_add(1);
}

TEST(WriteAllTest, InterruptedAndWouldBlockWritesGoOnWithTheRest) {
  support::skipUnlessThreadWaitsVisible();
  if (IsSkipped()) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = onTestSignal;  // no SA_RESTART: a blocked write returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  for (const bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking descriptor" : "interrupted write");
    support::FullPipe pipe;
    if (nonBlocking) {
      pipe.setWriterNonBlocking();  // it waits in poll for room instead
    }
    const long blockingCall = nonBlocking ? support::kPollCall : SYS_write;
    const std::size_t filler = pipe.fillerSize();
    std::string text;
    for (int i = 0; i < 100; ++i) {
      text += static_cast<char>('0' + i % 10);
    }
    const pthread_t writer = ::pthread_self();
    const pid_t writerThread = support::currentThread();
    testSignals = 0;
    bool interruptedWhileBlocked = false;
    bool blockedAgain = false;
    std::string received;
    std::thread reader([&] {
      interruptedWhileBlocked =
          support::waitUntilBlockedIn(blockingCall, ::getpid(), writerThread, 10);
      ::pthread_kill(writer, SIGUSR1);
      while (testSignals.load() == 0) {
        std::this_thread::yield();
      }
      // Back in the same call: the interrupted one was taken up again.
      blockedAgain = support::waitUntilBlockedIn(blockingCall, ::getpid(), writerThread, 10);
      received = support::readUntil(pipe.readEnd(), {.size = filler + text.size()});
    });
    support::ProgramConsole over(setupOver(pipe.writeEnd(), FlushPolicy::EachStatement));
    OutputConsole& console = over.console;
    console.writeText(text);
    EXPECT_TRUE(console.finishStatement(1));
    reader.join();
    EXPECT_TRUE(interruptedWhileBlocked);
    EXPECT_TRUE(blockedAgain);
    ASSERT_EQ(received.size(), filler + text.size());
    EXPECT_EQ(received.substr(filler), text);
  }
  ::sigaction(SIGUSR1, &previous, nullptr);
}

// The arguments of the system call the thread `thread` of this process waits
// in, as /proc shows them: the call's number first; empty where it shows none.
std::vector<unsigned long long> waitingCall(pid_t thread) {
  std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
  std::vector<unsigned long long> call;
  long number = -1;
  if (!(file >> number)) {
    return call;
  }
  call.push_back(static_cast<unsigned long long>(number));
  for (std::string argument; call.size() < 4 && file >> argument;) {
    call.push_back(std::stoull(argument, nullptr, 16));
  }
  return call;
}

// A write to a full pipe that does not block waits in poll for room: for its
// own descriptor alone and without a time limit, so that it takes no processor
// time until the room comes, and then goes on with every byte.
TEST(WriteAllTest, AWriteThatWouldBlockWaitsForItsOwnDescriptorAloneUntilThereIsRoom) {
  support::skipUnlessThreadWaitsVisible();
  if (IsSkipped()) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = onTestSignal;  // no SA_RESTART: a poll that missed its room returns
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  support::FullPipe pipe;
  pipe.setWriterNonBlocking();
  const std::string text(100, 'w');
  const pthread_t writer = ::pthread_self();
  const pid_t writerThread = support::currentThread();
  std::vector<unsigned long long> call;
  pollfd watched{-1, 0, 0};
  std::string received;
  std::thread reader([&] {
    if (support::waitUntilBlockedIn(support::kPollCall, ::getpid(), writerThread, 10)) {
      call = waitingCall(writerThread);  // the pipe stays full: it waits on
      if (call.size() == 4 && support::emulator().empty()) {
        // The watched descriptor, read where the waiting thread keeps it, by
        // the kernel as a debugger reads it: the thread's stack is its own.
        const iovec into{&watched, sizeof watched};
        const iovec from{reinterpret_cast<void*>(static_cast<std::uintptr_t>(call[1])),
                         sizeof watched};
        if (::process_vm_readv(::getpid(), &into, 1, &from, 1, 0) != sizeof watched) {
          watched = pollfd{-1, 0, 0};
        }
      }
    }
    received = pipe.readAfterFiller(text.size());
    if (received.size() < text.size()) {
      ::pthread_kill(writer, SIGUSR1);  // a wait that missed the room ends, and the test with it
    }
  });
  const WriteOutcome outcome = writeAll(pipe.writeEnd(), text);
  reader.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  ASSERT_EQ(call.size(), 4U) << "the write waited in poll";
  EXPECT_EQ(call[2], 1U) << "one descriptor watched";
  // poll's time limit, -1 in an int; ppoll's, and the host's ppoll under an
  // emulator, is a null pointer.
  const bool ppoll = support::kPollCall == SYS_ppoll || !support::emulator().empty();
  if (ppoll) {
    EXPECT_EQ(call[3], 0U) << "no time limit";
  } else {
    EXPECT_EQ(call[3] & 0xffffffffU, 0xffffffffU) << "no time limit";
  }
  if (support::emulator().empty()) {
    EXPECT_EQ(watched.fd, pipe.writeEnd());
    EXPECT_EQ(watched.events, POLLOUT);
  }
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.written, text.size());
  EXPECT_EQ(received, text);
}

// The call a short sleep waits in.
#ifdef SYS_clock_nanosleep
constexpr long kSleepCall = SYS_clock_nanosleep;
#else
constexpr long kSleepCall = SYS_nanosleep;
#endif

// Where poll cannot watch the descriptor (the limit of open files is 0, below
// the one descriptor it is asked to watch), the write that would block sleeps
// a little between its calls until there is room, and that is no interrupted
// call: a later break does not end the ending's write, which makes progress.
TEST(WriteAllTest, AWaitThatPollCannotMakeSleepsBetweenCallsAndIsNoInterruption) {
  support::skipWhenEmulated("the emulator's own calls would show, not the sleep of the program's");
  if (IsSkipped()) {
    return;
  }
  support::FullPipe pipe;
  pipe.setWriterNonBlocking();
  const std::string text(100, 's');
  const pid_t child = ::fork();
  if (child == 0) {
    support::ScriptedBreaks breaks;
    breaks.come = 2;
    BreakWatch watch(&breaks, WritePurpose::Ending);
    // One write with room, watched, before the limit: UndefinedBehaviorSanitizer
    // checks an object's type the first time a call meets it, with a pipe of
    // its own, which the limit would leave it no descriptor for.
    support::Pipe spare;
    if (!support::openPipe(spare) ||
        writeAll(spare.writeEnd.get(), "s", systemWrite, &watch).written != 1) {
      ::_exit(4);
    }
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = 0;
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) {
      ::_exit(3);
    }
    const WriteOutcome outcome = writeAll(pipe.writeEnd(), text, systemWrite, &watch);
    ::_exit(outcome.ended ? 1 : outcome.error != 0 || outcome.written != text.size() ? 2 : 0);
  }
  ASSERT_GT(child, 0);
  pipe.closeWriteEnd();
  // Asleep between its calls, not spinning through them, while the pipe is full.
  const bool slept = support::waitUntilBlockedIn(kSleepCall, child, 0, 10);
  const std::string received = pipe.readAfterFiller(text.size());
  if (received.size() < text.size()) {
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(slept);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write ended as if it waited for room; 2: it failed; "
                                       "3: no limit; 4: no write before it";
  EXPECT_EQ(received, text);
}

// A write call that writes at most `step` bytes each time, recording every call.
struct PartialWrites {
  static inline std::size_t step = 0;
  static inline std::string written;
  static inline std::vector<std::size_t> asked;

  static long write(int /*fd*/, const char* bytes, std::size_t size, int& /*error*/) noexcept {
    asked.push_back(size);
    const std::size_t now = std::min(size, step);
    written.append(bytes, now);
    return static_cast<long>(now);
  }
};

TEST(WriteAllTest, APartialWriteGoesOnWithExactlyTheBytesNotWrittenYet) {
  std::string text;
  for (int i = 0; i < 60000; ++i) {
    text += static_cast<char>('a' + i % 23);
  }
  static std::array<char, 60000> bytes;
  std::array<StatementEnd, 2> ends{};
  for (const std::size_t step : {std::size_t{1}, std::size_t{4096}, std::size_t{59999}}) {
    SCOPED_TRACE("at most " + std::to_string(step) + " bytes a call");
    PartialWrites::step = step;
    PartialWrites::written.clear();
    PartialWrites::asked.clear();
    OutputConsole console(setupOver(1, FlushPolicy::EachStatement, PartialWrites::write), bytes,
                          ends);
    console.writeText(text);
    EXPECT_TRUE(console.finishStatement(7));
    EXPECT_EQ(PartialWrites::written, text);
    ASSERT_FALSE(PartialWrites::asked.empty());
    for (std::size_t call = 0; call < PartialWrites::asked.size(); ++call) {
      ASSERT_EQ(PartialWrites::asked[call], text.size() - std::min(text.size(), call * step))
          << "call " << call << " asks for the rest";
    }
  }
}

long writesZeroBytes(int /*fd*/, const char* /*bytes*/, std::size_t /*size*/,
                     int& /*error*/) noexcept {
  return 0;
}

TEST(WriteAllTest, AZeroByteWriteThatNamesNoErrorIsAnInputOutputError) {
  support::ProgramConsole program(setupOver(1, FlushPolicy::EachStatement, writesZeroBytes));
  OutputConsole& console = program.console;
  console.writeText("ab");
  EXPECT_FALSE(console.finishStatement(2)) << "and no endless retry";
  EXPECT_EQ(console.fault().errorCode, 112);
  EXPECT_EQ(console.fault().statementNumber, 1);
}

struct WriteErrorCase {
  const char* name;
  int error;
  bool triedAgain;  // else the write fails with it
};

void PrintTo(const WriteErrorCase& errorCase, std::ostream* out) {
  *out << errorCase.name;
}

class WriteErrorTest : public ::testing::TestWithParam<WriteErrorCase> {};

// Only an interrupted call and a descriptor that would block are tried again;
// any other error, on either side of theirs in the numbering, fails the write
// with what it wrote so far, and the run with the error's own code.
TEST_P(WriteErrorTest, OnlyAnInterruptedCallOrOneThatWouldBlockIsTriedAgain) {
  const WriteErrorCase& errorCase = GetParam();
  // A descriptor with room, for the wait of one that would block.
  const support::Descriptor devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(devNull.isOpen());
  const int output = devNull.get();
  support::expectOneFailedCall(output, errorCase.error, errorCase.triedAgain);

  support::FailsOnceAfterAByte::calls = 0;
  support::ProgramConsole program(
      setupOver(output, FlushPolicy::EachStatement, support::FailsOnceAfterAByte::write));
  OutputConsole& console = program.console;
  console.writeText("abc");
  EXPECT_EQ(console.finishStatement(5), errorCase.triedAgain);
  EXPECT_EQ(console.finishRun(), errorCase.triedAgain ? OutputEnd::Complete : OutputEnd::Failed);
  EXPECT_EQ(console.fault().errorCode, errorCase.triedAgain ? 0 : outputErrorCode(errorCase.error));
  EXPECT_EQ(console.fault().place, errorCase.triedAgain ? 0 : 5);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, WriteErrorTest,
    ::testing::Values(
        WriteErrorCase{"EINTR", EINTR, true}, WriteErrorCase{"EAGAIN", EAGAIN, true},
        WriteErrorCase{"EWOULDBLOCK", EWOULDBLOCK, true},
        // Linux numbers these below EINTR
        WriteErrorCase{"EPERM", EPERM, false}, WriteErrorCase{"ENOENT", ENOENT, false},
        WriteErrorCase{"ESRCH", ESRCH, false},
        // and these above it, around EAGAIN and beyond
        WriteErrorCase{"EIO", EIO, false}, WriteErrorCase{"ENXIO", ENXIO, false},
        WriteErrorCase{"EBADF", EBADF, false}, WriteErrorCase{"ECHILD", ECHILD, false},
        WriteErrorCase{"ENOMEM", ENOMEM, false}, WriteErrorCase{"EACCES", EACCES, false},
        WriteErrorCase{"ENOSPC", ENOSPC, false}, WriteErrorCase{"EPIPE", EPIPE, false},
        WriteErrorCase{"EDQUOT", EDQUOT, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What the output does while the write goes on, on a pipe of the test's.
enum class Moment {
  InterruptedWithNoRoom,  // the write waits on a full pipe, and a signal interrupts it
  InterruptedWithRoom,    // so, and the signal's handler empties the pipe before the call returns
  InterruptedAfterPart,   // the write fills an empty pipe and waits for more room: a signal
                          // interrupts it, and it returns what it wrote, a partial write
  PartialWhenWouldBlock,  // a non-blocking pipe takes what fits, then would block
  WouldBlockForAMoment,   // a non-blocking full pipe: the write waits in poll, and the test reads
  WaitInterrupted,        // a non-blocking full pipe: a signal interrupts the wait in poll
};

struct RuleCase {
  const char* name;
  WritePurpose purpose;
  int breaks;  // the breaks come before the write
  Moment moment;
  bool stopped;              // the rest is left unwritten; else every byte goes out
  int breaksWithSignal = 0;  // the breaks the signal brings, counted by its handler
};

void PrintTo(const RuleCase& ruleCase, std::ostream* out) {
  *out << ruleCase.name;
}

// The read end the signal's handler empties; -1: none.
int emptiedOnSignal = -1;
// The breaks the signal's handler counts, and how many it adds.
support::ScriptedBreaks* breaksOnSignal = nullptr;
int breaksWithSignal = 0;

void onSignalEmptying(int /*signal*/) {
  // The read's errno must not replace the one the interrupted code is about to read.
  const int savedErrno = errno;
  char buffer[4096];
  while (emptiedOnSignal >= 0 && ::read(emptiedOnSignal, buffer, sizeof buffer) > 0) {
  }
  if (breaksOnSignal != nullptr) {
    breaksOnSignal->come += breaksWithSignal;
  }
  errno = savedErrno;
  testSignals.fetch_add(1);  // taken, and the pipe empty
}

class BreakWatchTest : public ::testing::TestWithParam<RuleCase> {
 protected:
  void SetUp() override {
    support::skipUnlessThreadWaitsVisible();
    struct sigaction action {};
    action.sa_handler = onSignalEmptying;  // no SA_RESTART: a write that waits returns
    ::sigaction(SIGUSR1, &action, &previous_);
  }
  void TearDown() override {
    ::sigaction(SIGUSR1, &previous_, nullptr);
    emptiedOnSignal = -1;
    breaksOnSignal = nullptr;
  }

 private:
  struct sigaction previous_ {};
};

TEST_P(BreakWatchTest, LeavesTheRestUnwrittenOnlyWhenItsBreaksSaySo) {
  const RuleCase& ruleCase = GetParam();
  const Moment moment = ruleCase.moment;
  support::FullPipe pipe;
  const std::size_t capacity = pipe.fillerSize();
  const bool fromEmpty =
      moment == Moment::InterruptedAfterPart || moment == Moment::PartialWhenWouldBlock;
  std::string text;
  for (std::size_t i = 0; i < (fromEmpty ? capacity : 0) + 100; ++i) {
    text += static_cast<char>('a' + i % 26);
  }
  if (fromEmpty) {
    ASSERT_EQ(support::readUntil(pipe.readEnd(), {.size = capacity}).size(), capacity)
        << "the pipe emptied";
  }
  const bool nonBlocking = moment == Moment::PartialWhenWouldBlock ||
                           moment == Moment::WouldBlockForAMoment ||
                           moment == Moment::WaitInterrupted;
  if (nonBlocking) {
    pipe.setWriterNonBlocking();
  }
  if (moment == Moment::InterruptedWithRoom) {
    ::fcntl(pipe.readEnd(), F_SETFL, ::fcntl(pipe.readEnd(), F_GETFL) | O_NONBLOCK);
    emptiedOnSignal = pipe.readEnd();
  }
  // What the pipe holds before the write: the filler, unless the test or the
  // handler took it out.
  const std::size_t ahead = fromEmpty || moment == Moment::InterruptedWithRoom ? 0 : capacity;
  const bool signalled =
      moment != Moment::PartialWhenWouldBlock && moment != Moment::WouldBlockForAMoment;
  const long waitCall = nonBlocking ? support::kPollCall : SYS_write;

  const pthread_t writer = ::pthread_self();
  const pid_t writerThread = support::currentThread();
  std::atomic<bool> written{false};
  bool waited = true;
  std::string received;
  testSignals = 0;
  std::thread otherSide([&] {
    if (signalled) {
      waited = support::waitUntilBlockedIn(waitCall, ::getpid(), writerThread, 10);
      ::pthread_kill(writer, SIGUSR1);
      while (testSignals.load() == 0) {
        std::this_thread::yield();
      }
    }
    if (ruleCase.stopped) {
      // A write that goes on anyway is let through after ten seconds, so that the test fails.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!written.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (written.load()) {
        return;
      }
    } else if (!signalled || moment == Moment::InterruptedAfterPart) {
      // Only once the write waits for room again does the test make room.
      waited = support::waitUntilBlockedIn(waitCall, ::getpid(), writerThread, 10) && waited;
    }
    received = support::readUntil(pipe.readEnd(), {.size = ahead + text.size()});
  });
  support::ScriptedBreaks breaks;
  breaks.come = ruleCase.breaks;
  breaksOnSignal = &breaks;
  breaksWithSignal = ruleCase.breaksWithSignal;
  BreakWatch watch(&breaks, ruleCase.purpose);
  const WriteOutcome outcome = writeAll(pipe.writeEnd(), text, systemWrite, &watch);
  written = true;
  otherSide.join();
  EXPECT_TRUE(waited) << "the write waited where the case has it wait";
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.ended, ruleCase.stopped);
  const std::size_t part = fromEmpty ? capacity : 0;
  EXPECT_EQ(outcome.written, ruleCase.stopped ? part : text.size());
  if (!ruleCase.stopped) {
    ASSERT_EQ(received.size(), ahead + text.size());
    EXPECT_EQ(received.substr(ahead), text) << "every byte once, in order";
  }
}

constexpr auto kRunText = WritePurpose::RunText;
constexpr auto kEnding = WritePurpose::Ending;
constexpr auto kReport = WritePurpose::FailureReport;

INSTANTIATE_TEST_SUITE_P(
    Rules, BreakWatchTest,
    ::testing::Values(
        // The run's writes: once a break has come, an interrupted call or a
        // partial write ends the write.
        RuleCase{"RunTextGoesOnWithoutABreak", kRunText, 0, Moment::InterruptedWithNoRoom, false},
        RuleCase{"RunTextStopsAfterAnInterruptedCall", kRunText, 1, Moment::InterruptedWithNoRoom,
                 true},
        RuleCase{"RunTextStopsAfterAnInterruptedCallWithRoom", kRunText, 1,
                 Moment::InterruptedWithRoom, true},
        RuleCase{"RunTextStopsAfterAPartialWrite", kRunText, 1, Moment::InterruptedAfterPart, true},
        RuleCase{"RunTextStopsAfterAPartialNonBlockingWrite", kRunText, 1,
                 Moment::PartialWhenWouldBlock, true},
        RuleCase{"RunTextGoesOnAfterAPartialWriteWithoutABreak", kRunText, 0,
                 Moment::InterruptedAfterPart, false},
        // The ending's writes, after the first break: they go on while they
        // make progress, and stop once a later break interrupts them while
        // they wait for room.
        RuleCase{"EndingGoesOnBeforeALaterBreak", kEnding, 1, Moment::InterruptedWithNoRoom, false},
        RuleCase{"EndingStopsAfterALaterBreak", kEnding, 2, Moment::InterruptedWithNoRoom, true},
        RuleCase{"EndingGoesOnWhereThereIsRoom", kEnding, 2, Moment::InterruptedWithRoom, false},
        RuleCase{"EndingGoesOnAfterAPartialWrite", kEnding, 2, Moment::InterruptedAfterPart, false},
        // A non-blocking output with no room for a moment is waited for: a
        // later break ends the write only where it interrupts the wait.
        RuleCase{"EndingWaitsForANonBlockingOutput", kEnding, 2, Moment::WouldBlockForAMoment,
                 false},
        RuleCase{"EndingWaitsForANonBlockingOutputAfterAPartialWrite", kEnding, 2,
                 Moment::PartialWhenWouldBlock, false},
        RuleCase{"EndingGoesOnAfterAnInterruptedWaitBeforeALaterBreak", kEnding, 1,
                 Moment::WaitInterrupted, false},
        RuleCase{"EndingStopsAnInterruptedWaitAfterALaterBreak", kEnding, 2,
                 Moment::WaitInterrupted, true},
        // A failure report: finished while it makes progress, abandoned by a
        // break that comes while it waits for room, and only by such a break.
        RuleCase{"ReportGoesOnWithoutABreak", kReport, 0, Moment::InterruptedWithNoRoom, false},
        RuleCase{"ReportGoesOnThroughABreakFromBeforeIt", kReport, 1, Moment::InterruptedWithNoRoom,
                 false},
        RuleCase{"ReportStopsAtABreakWhileItWaits", kReport, 0, Moment::InterruptedWithNoRoom, true,
                 1},
        RuleCase{"ReportStopsAtALaterBreakWhileItWaits", kReport, 1, Moment::InterruptedWithNoRoom,
                 true, 1},
        RuleCase{"ReportGoesOnAtABreakWhereThereIsRoom", kReport, 0, Moment::InterruptedWithRoom,
                 false, 1},
        RuleCase{"ReportStopsAtABreakThatInterruptsItsWait", kReport, 0, Moment::WaitInterrupted,
                 true, 1},
        RuleCase{"ReportWaitsForANonBlockingOutput", kReport, 1, Moment::WouldBlockForAMoment,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
