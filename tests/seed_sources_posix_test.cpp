// The seed sources this process reads: the clock, and the kernel's random
// bytes for it on Linux, or its id where the kernel gives no such bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include <unistd.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include "console/random/clock_random_source.h"

namespace symbols {
namespace {

std::uint64_t nanosecondsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
         static_cast<std::uint64_t>(now.tv_nsec);
}

TEST(SeedSourcesTest, TheTimeOfDayAndTheKernelsBytesForThisProcessOrElseItsId) {
  const std::uint64_t before = nanosecondsNow();
  const SeedSources sources = readSeedSources();
  const std::uint64_t after = nanosecondsNow();
  EXPECT_GE(sources.timeOfDay, before);
  EXPECT_LE(sources.timeOfDay, after);
#if defined(__linux__)
  // The eight bytes read in the processor's byte order: the value differs between byte orders.
  std::uint64_t kernelBytes = 0;
  std::memcpy(&kernelBytes, reinterpret_cast<const void*>(::getauxval(AT_RANDOM)),
              sizeof kernelBytes);
  EXPECT_EQ(sources.kernelRandom, kernelBytes);
  // With the kernel's bytes for this process there, its id is not read.
  EXPECT_EQ(sources.processId, 0U);
#else
  // Elsewhere the kernel gives a process no such bytes: its id stands in.
  EXPECT_EQ(sources.kernelRandom, 0U);
  EXPECT_EQ(sources.processId, static_cast<std::uint64_t>(::getpid()));
#endif
}

}  // namespace
}  // namespace symbols
