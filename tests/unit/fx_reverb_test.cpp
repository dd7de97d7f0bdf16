// The block-wise reverb against the plain definition: from the last sample
// back, taps from the last down to the first, a conversion after every tap.
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/sample.h"
#include "core/threads.h"
#include "core/work_memory.h"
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

// The taps of the benchmark: 256 reflections over about 0.2 s, decaying.
std::vector<Tap> DecayingTaps(float scale) {
  std::vector<Tap> taps;
  for (int i = 1; i <= 256; ++i)
    taps.push_back({37 * i + 11 * (i % 7),
                    static_cast<float>(scale * (i % 2 ? 0.05 : -0.05) * std::pow(0.985, i))});
  return taps;
}

// Long spans run on threads by blocks of 2048 outputs, in waves of 2^19
// samples: on 1, 2, 3 and 8 threads, on every path, every sample is the
// definition's, on random and hostile audio, with taps that keep the sums
// in range and taps that wrap, delays that reach across waves, and
// amplitudes that are not finite. Without its work memory the reverb stays
// on the calling thread, with the same samples.
TEST(Reverb, TheSameSamplesOnAnyNumberOfThreads) {
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> delay(0, 2500);
  std::uniform_real_distribution<float> amplitude(-1.5f, 1.5f);
  std::vector<Tap> random_taps(256);
  for (Tap& t : random_taps) t = {delay(rng), amplitude(rng)};
  std::vector<Tap> soft_taps = random_taps;
  for (Tap& t : soft_taps) t.amplitude = static_cast<float>(t.amplitude / 150);

  const std::size_t n = 70000;
  std::vector<int16_t> hostile[5];
  for (std::vector<int16_t>& h : hostile) h.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    hostile[0][i] = 32767;                          // full scale, constant
    hostile[1][i] = i % 2 ? -32768 : 32767;         // full scale at the Nyquist rate
    hostile[2][i] = i % 997 == 0 ? -32768 : 0;      // impulses in silence
    hostile[3][i] = (i / 50) % 2 ? -32768 : 32767;  // square wave
    hostile[4][i] = static_cast<int16_t>((i / 1000) % 2 ? 32767 : 0);
  }
  std::vector<int16_t> quiet = Noise(200000, rng);
  for (int16_t& s : quiet) s = static_cast<int16_t>(s / 32);
  // Three waves, the lowest one short, and taps that read across them.
  const std::vector<Tap> long_taps = {
      {1, 0.5}, {0, -0.25f}, {31, 0.75}, {2049, -1.0}, {600000, 0.5}, {1100000, 0.125}};

  struct Case {
    const char* what;
    std::vector<int16_t> x;
    std::vector<Tap> taps;
  } cases[] = {
      {"full-range noise, random taps", Noise(200000, rng), random_taps},
      {"quiet noise, taps in range", quiet, soft_taps},
      {"full scale, decaying taps", hostile[0], DecayingTaps(1)},
      {"full scale alternating, decaying taps", hostile[1], DecayingTaps(1)},
      {"impulses, loud taps", hostile[2], DecayingTaps(100)},
      {"square wave, loud taps", hostile[3], DecayingTaps(100)},
      {"square wave from 0, random taps", hostile[4], random_taps},
      {"noise over three waves", Noise(1200000, rng), long_taps},
      {"noise, amplitudes not finite",
       Noise(400000, rng),
       {{1, INFINITY}, {3, 0.5}, {0, -INFINITY}, {64, 0.25}, {5000, NAN}, {7, 1.0}}},
  };
  std::size_t compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.x.size() * c.taps.size(), std::size_t{1} << 21);  // long enough for threads
    int64_t expected_wrapped = 0;
    const std::vector<int16_t> expected = PlainReverb(c.x, c.taps, &expected_wrapped);
    test::OnEveryPath([&](simd::Path) {
      for (unsigned threads : {1u, 2u, 3u, 8u}) {
        const threads::ScopedCount count(threads);
        std::vector<int16_t> y = c.x;
        const int64_t wrapped = ApplyReverb(y, c.taps);
        ASSERT_EQ(y, expected) << threads << " threads";
        ASSERT_EQ(wrapped, expected_wrapped) << threads << " threads";
        compared += y.size();
      }
    });
  }
  const threads::ScopedCount count(8);
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  SetMemoryLimit(live);
  std::vector<int16_t> y = cases[0].x;
  ApplyReverb(y, cases[0].taps);
  SetMemoryLimit(saved);
  EXPECT_EQ(LiveBytes(), live);
  EXPECT_EQ(y, PlainReverb(cases[0].x, cases[0].taps));
  std::printf("    %zu samples compared with the definition\n", compared + y.size());
}

}  // namespace
}  // namespace ondul::fx
