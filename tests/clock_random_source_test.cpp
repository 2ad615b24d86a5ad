#include "console/random/clock_random_source.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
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

// SplitMix64's published outputs: for the seed 1234567 the first five, and
// for the seed 0 the first three.
TEST(SplitMix64Test, GivesThePublishedReferenceOutputs) {
  const struct {
    std::uint64_t seed;
    std::vector<std::uint64_t> outputs;
  } references[] = {{1234567,
                     {6457827717110365317U, 3203168211198807973U, 9817491932198370423U,
                      4593380528125082431U, 16408922859458223821U}},
                    {0, {0xE220A8397B1DCDAFU, 0x6E789E6AA1B965F4U, 0x06C45D188009454FU}}};
  for (const auto& reference : references) {
    SCOPED_TRACE("seed " + std::to_string(reference.seed));
    std::uint64_t state = reference.seed;
    std::vector<std::uint64_t> outputs;
    for (std::size_t output = 0; output < reference.outputs.size(); ++output) {
      outputs.push_back(splitMix64(state));
    }
    EXPECT_EQ(outputs, reference.outputs);
  }
}

TEST(SplitMix64Test, TheSourceDrawsFromTheEngineItIsSeededWith) {
  // random(32767) of SplitMix64's outputs for the seed 1234567, none of them
  // rejected (the first rejected output is far beyond these).
  ClockRandomSource random;
  random.seed(1234567);
  std::vector<std::int16_t> draws;
  std::vector<std::int16_t> expected;
  for (const std::uint64_t output :
       {6457827717110365317U, 3203168211198807973U, 9817491932198370423U}) {
    draws.push_back(random.random(32767));
    expected.push_back(static_cast<std::int16_t>(output % 32767));
  }
  EXPECT_EQ(draws, expected);
}

// An engine that gives the scripted outputs in order, and counts them.
class ScriptedEngine {
 public:
  explicit ScriptedEngine(std::vector<std::uint64_t> outputs) : outputs_(std::move(outputs)) {}
  std::uint64_t operator()() {
    EXPECT_LT(given_, outputs_.size()) << "more outputs asked for than scripted";
    return given_ < outputs_.size() ? outputs_[given_++] : 0;
  }
  std::size_t given() const { return given_; }

 private:
  std::vector<std::uint64_t> outputs_;
  std::size_t given_ = 0;
};

// The outputs at and above the bound, the last whole multiple of n below
// 2^64, are drawn again: every remainder then has the same number of outputs.
TEST(DrawBelowTest, RejectsExactlyTheOutputsAtAndAboveTheLastWholeMultipleOfN) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();  // 2^64 - 1
  for (const std::int16_t n : {3, 25, 40, 32767}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const auto range = static_cast<std::uint64_t>(n);
    const std::uint64_t surplus = (kMost % range + 1) % range;  // 2^64 mod n
    ASSERT_NE(surplus, 0U) << "n divides 2^64: nothing to reject";
    const std::uint64_t bound = kMost - surplus + 1;

    ScriptedEngine rejectedTwice({kMost, bound, bound - 1});
    EXPECT_EQ(drawBelow(n, rejectedTwice), n - 1) << "the bound - 1 is the last of a whole block";
    EXPECT_EQ(rejectedTwice.given(), 3U) << "the highest output and the bound are drawn again";

    ScriptedEngine keptAtOnce({bound - 1});
    EXPECT_EQ(drawBelow(n, keptAtOnce), n - 1);
    ScriptedEngine lowest({range + 2});
    EXPECT_EQ(drawBelow(n, lowest), 2 % n) << "the remainder, not the output";
  }
}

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
