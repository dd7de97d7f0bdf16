// The block-wise reverb against the plain definition: from the last sample
// back, taps from the last down to the first, a conversion after every tap.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/sample.h"
#include "fx/reverb.h"
#include "support/paths.h"

namespace ondul::fx {
namespace {

// The definition, with the outputs whose conversion wrapped after any tap
// counted into *wrapped.
std::vector<int16_t> PlainReverb(std::vector<int16_t> x, const std::vector<Tap>& taps,
                                 int64_t* wrapped = nullptr) {
  for (std::size_t k = x.size(); k-- > 0;) {
    int64_t conversions = 0;
    for (std::size_t t = taps.size(); t-- > 0;) {
      const int64_t source = static_cast<int64_t>(k) - taps[t].delay;
      if (source >= 0) x[k] = ToSample(x[k] + taps[t].amplitude * x[source], conversions);
    }
    if (wrapped != nullptr) *wrapped += conversions > 0;
  }
  return x;
}

std::vector<int16_t> Noise(std::size_t n, std::mt19937& rng) {
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> x(n);
  for (int16_t& s : x) s = static_cast<int16_t>(sample(rng));
  return x;
}

TEST(Reverb, MatchesThePlainDefinition) {
  std::mt19937 rng(7);
  // Lengths and delays around the block size, delay-0 taps among delayed
  // ones, amplitudes that wrap and that leave the 32-bit range.
  struct Case {
    std::size_t n;
    std::vector<Tap> taps;
  } cases[] = {
      {3000, {{1, 0.5}, {1023, -0.75}, {1024, 1.5}, {1025, 0.25}, {0, 0.5}, {2999, 2.0}}},
      {1024, {{0, 1.0}, {1, 0.3f}, {0, -1.0}, {1024, 5.0}}},
      {5000, {{700, 3e5f}, {0, 2.0}, {1, 1e9f}, {2048, -0.1f}}},
      {1, {{0, -0.5}, {1, 1.0}}},
  };
  test::OnEveryPath([&](simd::Path) {
    int64_t all = 0;
    for (const Case& c : cases) {
      const std::vector<int16_t> x = Noise(c.n, rng);
      std::vector<int16_t> fast = x;
      const int64_t wrapped = ApplyReverb(fast, c.taps);
      int64_t expected = 0;
      EXPECT_EQ(fast, PlainReverb(x, c.taps, &expected)) << "n=" << c.n;
      EXPECT_EQ(wrapped, expected) << "n=" << c.n;
      all += wrapped;
    }
    EXPECT_GT(all, 0);
  });
}

// Sums that leave the sample range and come back within one tap list:
// truncating the unwrapped sum would give 25000 where the wrapped one gives
// 25001. Infinite amplitudes times 0 give NaN, stored as 0.
TEST(Reverb, SumsThatLeaveTheRangeOrAreNotNumbers) {
  std::vector<int16_t> x(200, 25001);
  for (std::size_t i = 150; i < 200; ++i) x[i] = static_cast<int16_t>(i % 2);
  const std::vector<Tap> cases[] = {
      {{1, -1.3f}, {2, 1.3f}},
      {{1, INFINITY}, {3, 0.5}},
      {{0, -INFINITY}, {64, 0.25}},
  };
  test::OnEveryPath([&](simd::Path) {
    for (const std::vector<Tap>& taps : cases) {
      std::vector<int16_t> fast = x;
      const int64_t wrapped = ApplyReverb(fast, taps);
      int64_t expected = 0;
      EXPECT_EQ(fast, PlainReverb(x, taps, &expected));
      EXPECT_EQ(wrapped, expected);
    }
    // Each output from 2 on wraps at its second tap and comes back at its
    // first: counted, though it stores 25001 again.
    std::vector<int16_t> y(64, 25001);
    EXPECT_EQ(ApplyReverb(y, std::vector<Tap>{{1, -1.3f}, {2, 1.3f}}), 62);
    EXPECT_EQ(y[63], 25001);
  });
}

TEST(Reverb, ManyRandomTaps) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> delay(0, 2500);
  std::uniform_real_distribution<float> amplitude(-1.5f, 1.5f);
  std::vector<Tap> taps(256);
  for (Tap& t : taps) t = {delay(rng), amplitude(rng)};
  const std::vector<int16_t> loud = Noise(4100, rng);
  // Quiet enough that no sum leaves the sample range.
  std::vector<Tap> soft = taps;
  for (Tap& t : soft) t.amplitude = static_cast<float>(t.amplitude / 150);
  std::vector<int16_t> quiet = loud;
  for (int16_t& s : quiet) s = static_cast<int16_t>(s / 32);
  int64_t loud_wrapped = 0;
  const std::vector<int16_t> loud_expected = PlainReverb(loud, taps, &loud_wrapped);
  const std::vector<int16_t> quiet_expected = PlainReverb(quiet, soft);
  test::OnEveryPath([&](simd::Path) {
    std::vector<int16_t> fast = loud;
    EXPECT_EQ(ApplyReverb(fast, taps), loud_wrapped);
    EXPECT_EQ(fast, loud_expected);
    fast = quiet;
    EXPECT_EQ(ApplyReverb(fast, soft), 0);
    EXPECT_EQ(fast, quiet_expected);
  });
}

}  // namespace
}  // namespace ondul::fx
