#include "console/clock_random_source.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <set>
#include <vector>

namespace symbols {
namespace {

// Chi-square critical values at p = 0.001 for n - 1 degrees of freedom.
struct UniformCase {
  std::int16_t n;
  double criticalValue;
};

void PrintTo(const UniformCase& testCase, std::ostream* out) {
  *out << "random(" << testCase.n << ")";
}

class UniformDrawTest : public ::testing::TestWithParam<UniformCase> {};

TEST_P(UniformDrawTest, EveryValueFromZeroToNMinusOneIsEquallyLikely) {
  const auto [n, criticalValue] = GetParam();
  ClockRandomSource random;
  random.seed(20261222);
  const int drawsPerValue = 2000;
  std::vector<int> counts(static_cast<std::size_t>(n));
  for (int draw = 0; draw < drawsPerValue * n; ++draw) {
    const std::int16_t value = random.random(n);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, n);
    ++counts[static_cast<std::size_t>(value)];
  }
  double chiSquare = 0;
  for (const int count : counts) {
    chiSquare += (count - drawsPerValue) * (count - drawsPerValue) / double{drawsPerValue};
  }
  EXPECT_LT(chiSquare, criticalValue);
}

INSTANTIATE_TEST_SUITE_P(Ranges, UniformDrawTest,
                         ::testing::Values(UniformCase{1, 1e-9}, UniformCase{3, 13.82},
                                           UniformCase{9, 26.12}, UniformCase{25, 51.18},
                                           UniformCase{40, 73.40}),
                         [](const auto& info) { return "Random" + std::to_string(info.param.n); });

TEST(MixSeedTest, NeighbouringTimesAndProcessIdsAllGiveDifferentSeeds) {
  // Runs started together read the same time, or times a few nanoseconds
  // apart, and have neighbouring process ids.
  std::set<std::uint64_t> seeds;
  const std::uint64_t now = 1'797'000'000'000'000'000U;
  for (std::uint64_t time = now; time < now + 300; ++time) {
    for (std::uint64_t process = 4000; process < 4300; ++process) {
      seeds.insert(mixSeed({time, process, 0}));
    }
  }
  EXPECT_EQ(seeds.size(), 300U * 300U);
}

// One bit of any source, flipped, flips about half of the seed's 64 bits: no
// source is left out, and none reaches the seed unmixed.
TEST(MixSeedTest, OneBitOfAnySourceFlipsAboutHalfTheSeedBits) {
  std::mt19937_64 pick(20261223);
  for (std::uint64_t SeedSources::*source :
       {&SeedSources::timeOfDay, &SeedSources::processId, &SeedSources::kernelRandom}) {
    int flipped = 0;
    constexpr int kTries = 2000;
    for (int attempt = 0; attempt < kTries; ++attempt) {
      SeedSources sources{pick(), pick() % 4'194'304, pick()};
      const std::uint64_t seed = mixSeed(sources);
      sources.*source ^= std::uint64_t{1} << (pick() % 64);
      flipped += std::popcount(seed ^ mixSeed(sources));
    }
    const double mean = static_cast<double>(flipped) / kTries;
    EXPECT_GT(mean, 31.0);
    EXPECT_LT(mean, 33.0);
  }
}

// Programs started at the same instant, each process 1 of its own namespace,
// differ only in the kernel's random bytes.
SeedSources firstContainer() {
  return {1'797'000'000'000'000'000U, 1, 0x1111};
}
SeedSources secondContainer() {
  return {1'797'000'000'000'000'000U, 1, 0x2222};
}
SeedSources otherProcessSameInstant() {
  return {1'797'000'000'000'000'000U, 2, 0x1111};
}

std::vector<std::int16_t> drawsSeededBy(SeedSources (*read)()) {
  ClockRandomSource random(read);
  random.seedFromClock();
  std::vector<std::int16_t> draws;
  for (int draw = 0; draw < 12; ++draw) {
    draws.push_back(random.random(25));
  }
  return draws;
}

TEST(ClockRandomSourceTest, SeedsFromEverySourceItReads) {
  EXPECT_EQ(drawsSeededBy(firstContainer), drawsSeededBy(firstContainer));
  EXPECT_NE(drawsSeededBy(firstContainer), drawsSeededBy(secondContainer));
  EXPECT_NE(drawsSeededBy(firstContainer), drawsSeededBy(otherProcessSameInstant));
}

TEST(ClockRandomSourceTest, SourcesSeededOneAfterTheOtherDiffer) {
  std::vector<std::vector<std::int16_t>> sequences;
  for (int source = 0; source < 50; ++source) {
    ClockRandomSource random;
    random.seedFromClock();
    std::vector<std::int16_t> draws;
    for (int draw = 0; draw < 12; ++draw) {
      draws.push_back(random.random(25));
    }
    for (const auto& earlier : sequences) {
      ASSERT_NE(draws, earlier) << "source " << source;
    }
    sequences.push_back(draws);
  }
}

}  // namespace
}  // namespace symbols
