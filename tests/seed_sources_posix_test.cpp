// The seed sources this process reads on Linux: the clock and the kernel's
// random bytes for it.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include <sys/auxv.h>

#include "console/clock_random_source.h"

namespace symbols {
namespace {

std::uint64_t nanosecondsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
         static_cast<std::uint64_t>(now.tv_nsec);
}

TEST(SeedSourcesTest, TheTimeOfDayAndTheKernelsBytesForThisProcessNotItsId) {
  const std::uint64_t before = nanosecondsNow();
  const SeedSources sources = readSeedSources();
  const std::uint64_t after = nanosecondsNow();
  EXPECT_GE(sources.timeOfDay, before);
  EXPECT_LE(sources.timeOfDay, after);
  // With the kernel's bytes for this process there, its id is not read.
  EXPECT_EQ(sources.processId, 0U);
  std::uint64_t kernelBytes = 0;
  std::memcpy(&kernelBytes, reinterpret_cast<const void*>(::getauxval(AT_RANDOM)),
              sizeof kernelBytes);
  EXPECT_EQ(sources.kernelRandom, kernelBytes);
}

}  // namespace
}  // namespace symbols
