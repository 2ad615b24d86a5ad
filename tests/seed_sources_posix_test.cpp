// The seed sources this process reads on POSIX: the clock, its id and the
// kernel's random bytes for it.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include <unistd.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include "console/clock_random_source.h"

namespace symbols {
namespace {

std::uint64_t nanosecondsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
         static_cast<std::uint64_t>(now.tv_nsec);
}

TEST(SeedSourcesTest, TheTimeOfDayThisProcessesIdAndTheKernelsBytesForIt) {
  const std::uint64_t before = nanosecondsNow();
  const SeedSources sources = readSeedSources();
  const std::uint64_t after = nanosecondsNow();
  EXPECT_GE(sources.timeOfDay, before);
  EXPECT_LE(sources.timeOfDay, after);
  EXPECT_EQ(sources.processId, static_cast<std::uint64_t>(::getpid()));
  std::uint64_t kernelBytes = 0;
#if defined(__linux__)
  std::memcpy(&kernelBytes, reinterpret_cast<const void*>(::getauxval(AT_RANDOM)),
              sizeof kernelBytes);
#endif
  // Elsewhere the kernel gives a process no such bytes, and they add nothing.
  EXPECT_EQ(sources.kernelRandom, kernelBytes);
}

}  // namespace
}  // namespace symbols
