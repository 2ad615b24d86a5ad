// The write loop every write goes through, seen through the console: short,
// interrupted and would-block writes, and a write that accepts nothing.
#include "console/output/write_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "console/output/output_console.h"
#include "tests/support/descriptors.h"
#include "tests/support/program_console.h"
#include "tests/support/system_calls.h"

namespace symbols {
namespace {

// The set-up of a console over `output`, whose reports go there too; no close.
OutputConsole::Setup setupOver(int output, HandOver handOver, SystemWrite write = systemWrite) {
  return {.output = output, .reportFallback = output, .handOver = handOver, .write = write};
}

std::atomic<int> testSignals{0};

void onTestSignal(int /*signal*/) {
  testSignals.fetch_add(1);
}

#ifdef SYS_poll
constexpr long kPollCall = SYS_poll;
#else
constexpr long kPollCall = SYS_ppoll;
#endif

TEST(WriteAllTest, InterruptedAndWouldBlockWritesGoOnWithTheRest) {
  testing::skipUnlessThreadWaitsVisible();
  if (IsSkipped()) {
    return;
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
    const long blockingCall = nonBlocking ? kPollCall : SYS_write;
    const std::size_t filler = pipe.fillerSize();
    std::string text;
    for (int i = 0; i < 100; ++i) {
      text += static_cast<char>('0' + i % 10);
    }
    const pthread_t writer = ::pthread_self();
    const pid_t writerThread = testing::currentThread();
    testSignals = 0;
    bool interruptedWhileBlocked = false;
    bool blockedAgain = false;
    std::string received;
    std::thread reader([&] {
      interruptedWhileBlocked =
          testing::waitUntilBlockedIn(blockingCall, ::getpid(), writerThread, 10);
      ::pthread_kill(writer, SIGUSR1);
      while (testSignals.load() == 0) {
        std::this_thread::yield();
      }
      // Back in the same call: the interrupted one was taken up again.
      blockedAgain = testing::waitUntilBlockedIn(blockingCall, ::getpid(), writerThread, 10);
      received = pipe.read(filler + text.size(), 10000);
    });
    testing::ProgramConsole over(setupOver(pipe.writeEnd(), HandOver::EachStatement));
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

// A write call that accepts at most `step` bytes each time, recording every call.
struct PartialWrites {
  static inline std::size_t step = 0;
  static inline std::string accepted;
  static inline std::vector<std::size_t> asked;

  static long write(int /*fd*/, const char* bytes, std::size_t size, int& /*error*/) noexcept {
    asked.push_back(size);
    const std::size_t now = std::min(size, step);
    accepted.append(bytes, now);
    return static_cast<long>(now);
  }
};

TEST(WriteAllTest, AShortWriteGoesOnWithExactlyTheBytesNotTakenYet) {
  std::string text;
  for (int i = 0; i < 60000; ++i) {
    text += static_cast<char>('a' + i % 23);
  }
  static std::array<char, 60000> bytes;
  std::array<StatementEnd, 2> ends{};
  for (const std::size_t step : {std::size_t{1}, std::size_t{4096}, std::size_t{59999}}) {
    SCOPED_TRACE("at most " + std::to_string(step) + " bytes a call");
    PartialWrites::step = step;
    PartialWrites::accepted.clear();
    PartialWrites::asked.clear();
    OutputConsole console(setupOver(1, HandOver::EachStatement, PartialWrites::write), bytes, ends);
    console.writeText(text);
    EXPECT_TRUE(console.finishStatement(7));
    EXPECT_EQ(PartialWrites::accepted, text);
    ASSERT_FALSE(PartialWrites::asked.empty());
    for (std::size_t call = 0; call < PartialWrites::asked.size(); ++call) {
      ASSERT_EQ(PartialWrites::asked[call], text.size() - std::min(text.size(), call * step))
          << "call " << call << " asks for the rest";
    }
  }
}

long takesNothing(int /*fd*/, const char* /*bytes*/, std::size_t /*size*/,
                  int& /*error*/) noexcept {
  return 0;
}

TEST(WriteAllTest, AWriteThatTakesNothingAndNamesNoErrorIsAnInputOutputError) {
  testing::ProgramConsole program(setupOver(1, HandOver::EachStatement, takesNothing));
  OutputConsole& console = program.console;
  console.writeText("ab");
  EXPECT_FALSE(console.finishStatement(2)) << "and no endless retry";
  EXPECT_EQ(console.fault().errorCode, 112);
  EXPECT_EQ(console.fault().statementNumber, 1);
}

}  // namespace
}  // namespace symbols
