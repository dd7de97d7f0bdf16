// The equaliser: its band layout, its taps against a band-by-band design
// written out plainly, and the FFT path against the direct form on every
// sample. Built with -ffp-contract=off, as the routines under test are.
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fx/graph_eq_design.h"
#include "fx/graph_eq_direct.h"
#include "fx/graph_eq_filter.h"
#include "core/sample.h"
#include "core/threads.h"
#include "core/work_memory.h"

namespace ondul::fx {
namespace {

constexpr double kNyquist = 22050;

std::vector<BandEdges> Edges(int bands) {
  std::vector<BandEdges> e(static_cast<std::size_t>(bands));
  GraphEqBandEdges(e);
  return e;
}

TEST(GraphEqBands, ElevenBandsAreOctavesFromTenHertz) {
  const std::vector<BandEdges> e = Edges(11);
  for (int k = 0; k < 11; ++k) {
    EXPECT_NEAR(e[k].lo * kNyquist, 10 * std::pow(2.0, k), 1e-9) << "band " << k + 1;
    if (k > 0) {
      EXPECT_EQ(e[k].lo, e[k - 1].hi);
    }
  }
  EXPECT_EQ(e[10].hi, 1.0);  // the top band ends at 22050 Hz, not 20480
  EXPECT_EQ(GraphEqLength(11), 385);
}

TEST(GraphEqBands, TheLowestEdgeIsTenHertzUpToRounding) {
  for (int bands : {1, 2, 33, 132, 255, 256}) {
    const std::vector<BandEdges> e = Edges(bands);
    EXPECT_NEAR(e[0].lo * kNyquist, 10.0, 1e-9) << bands << " bands";
    EXPECT_NEAR(e[bands - 1].lo * kNyquist, 20480 / std::pow(2048.0, 1.0 / bands), 1e-9);
  }
}

// The design written band by band: a zeroed work array per band, its
// band-pass taps, the window computed for that band, then h = h + a·t.
std::vector<double> PlainDesign(const std::vector<double>& gains) {
  const int bands = static_cast<int>(gains.size());
  const int L = GraphEqLength(bands), D = (L - 1) / 2;
  const double pi = 3.141592653589793, two_pi = 6.283185307179586;
  std::vector<double> h(static_cast<std::size_t>(L), 0.0);
  if (bands == 0) return h;
  const double p = std::pow(2048.0, 1.0 / bands);
  double hi = 1.0, lo = 0.9287981859410431 / p;
  for (int k = bands; k >= 1; --k) {
    std::vector<double> t(static_cast<std::size_t>(L), 0.0);
    t[D] = hi - lo;
    for (int i = 1; i <= D; ++i)
      t[D + i] = t[D - i] = 2 * std::sin(pi * i * ((hi - lo) * 0.5)) *
                            std::cos(pi * i * ((hi + lo) * 0.5)) / (pi * i);
    for (int i = 0; i < L; ++i) t[i] = t[i] * (0.54 - 0.46 * std::cos(i * two_pi / (L - 1)));
    for (int i = 0; i < L; ++i) h[i] = h[i] + gains[k - 1] * t[i];
    hi = lo;
    lo = hi / p;
  }
  return h;
}

std::vector<double> Design(const std::vector<double>& gains) {
  std::vector<double> h(static_cast<std::size_t>(GraphEqLength(static_cast<int>(gains.size()))));
  EXPECT_TRUE(DesignGraphEq(gains, h));
  return h;
}

std::vector<double> RandomGains(int bands, std::mt19937& rng) {
  std::uniform_real_distribution<float> gain(-1.5f, 2.5f);  // single precision, as read
  std::vector<double> g(static_cast<std::size_t>(bands));
  for (double& v : g) v = gain(rng);
  return g;
}

TEST(GraphEqDesign, TapsAreThoseOfTheBandByBandDesign) {
  std::mt19937 rng(3);
  // 64 and 256 bands are designed on as many threads as the call may use,
  // 1 and 11 on one.
  for (int bands : {0, 1, 11, 64, 256}) {
    const std::vector<double> gains = RandomGains(bands, rng), plain = PlainDesign(gains);
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      const threads::ScopedCount count(threads);
      const std::vector<double> fast = Design(gains);
      ASSERT_EQ(fast.size(), plain.size());
      for (std::size_t i = 0; i < fast.size(); ++i)  // bit for bit
        ASSERT_EQ(fast[i], plain[i]) << bands << " bands, tap " << i << ", " << threads << " threads";
    }
  }
}

TEST(GraphEqDesign, OneBandTurnsAnImpulseIntoTheCentreTaps) {
  const std::vector<double> h = Design({1.0});
  ASSERT_EQ(h.size(), 65u);
  std::vector<int16_t> x(100, 0);
  x[0] = 10000;
  FilterDirect(x, h);
  EXPECT_EQ(x[32], 9995);
  EXPECT_EQ(x[31], -4);
  EXPECT_EQ(x[33], -4);
  EXPECT_EQ(x[0], 0);
  for (std::size_t i = 64; i < x.size(); ++i) EXPECT_EQ(x[i], 0) << i;
}

std::vector<int16_t> Noise(std::size_t n, std::mt19937& rng) {
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> x(n);
  for (int16_t& s : x) s = static_cast<int16_t>(sample(rng));
  return x;
}

// The reference of every test below, output by output from the end back.
TEST(GraphEqDirect, FourOutputsAtATimeAreTheDefinition) {
  std::mt19937 rng(13);
  const std::vector<double> h = Design(RandomGains(3, rng));  // L = 129
  for (std::size_t n : {1, 128, 129, 131, 132, 133, 1000}) {
    const std::vector<int16_t> x = Noise(n, rng);
    std::vector<int16_t> plain = x, four = x;
    int64_t wrapped = 0;
    for (std::size_t q = n; q-- > 0;)
      plain[q] = ToSample(DirectOutput(h, plain.data(), q), wrapped);
    EXPECT_EQ(FilterDirect(four, h), wrapped) << "n = " << n;
    EXPECT_EQ(four, plain) << "n = " << n;
  }
}

// Filters x in direct form and by the FFT path on 1, 2, 3 and 8 threads,
// in parts of one block or more (up to 64 parts), and compares every
// sample and the count of those stored wrapped; answers how many outputs
// the FFT path recomputed in direct form, the same on every number of
// threads.
std::size_t ExpectSameAsDirect(const std::vector<int16_t>& x, const std::vector<double>& h,
                               const char* what) {
  std::vector<int16_t> direct = x;
  const int64_t direct_wrapped = FilterDirect(direct, h);
  EXPECT_TRUE(FftFir::Suits(h));
  std::size_t recomputed = 0;
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    std::vector<int16_t> fast = x;
    FftFir fir;
    EXPECT_TRUE(fir.Prepare(h, threads));
    fir.SetPartWork(0);
    int64_t wrapped = 0;
    const std::size_t count = fir.Apply(fast, wrapped);
    EXPECT_EQ(wrapped, direct_wrapped) << what << ", " << threads << " threads";
    if (threads > 1) {
      EXPECT_EQ(count, recomputed) << what << ", " << threads << " threads";
    }
    recomputed = count;
    std::size_t differ = 0;
    for (std::size_t q = 0; q < x.size(); ++q)
      if (fast[q] != direct[q] && differ++ < 5)
        ADD_FAILURE() << what << ", " << threads << " threads: output " << q << " is " << fast[q]
                      << ", direct " << direct[q];
    EXPECT_EQ(differ, 0u) << what << ", " << threads << " threads";
  }
  std::printf("    %-34s L = %4zu, %2zu parts: %zu of %zu outputs in direct form, %lld wrapped\n",
              what, h.size(), FftFir::Parts(x.size(), h.size(), 0), recomputed, x.size(),
              static_cast<long long>(direct_wrapped));
  return recomputed;
}

TEST(GraphEqFilter, FftPathEqualsTheDirectFormOnRandomSignals) {
  std::mt19937 rng(17);
  // Several blocks at each size: 448, 1664 and 57312 outputs per block.
  const struct {
    int bands;
    std::size_t n;
  } cases[] = {{1, 200000}, {11, 200000}, {64, 200000}, {256, 120000}};
  for (const auto& c : cases) {
    const std::vector<double> h = Design(RandomGains(c.bands, rng));
    ExpectSameAsDirect(Noise(c.n, rng), h, "full-range noise, random gains");
    std::vector<int16_t> quiet = Noise(c.n, rng);
    for (int16_t& s : quiet) s = static_cast<int16_t>(s / 4096);
    const std::vector<double> unity = Design(std::vector<double>(c.bands, 1.0));
    ExpectSameAsDirect(quiet, unity, "noise of +-8, all gains 1");
  }
}

TEST(GraphEqFilter, FftPathEqualsTheDirectFormOnHostileSignals) {
  // 37 blocks at 11 bands, 5 at 64, 2 at 256.
  const std::size_t n = 60000;
  std::vector<std::vector<int16_t>> signals(5, std::vector<int16_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    signals[0][i] = 32767;                          // full scale, constant
    signals[1][i] = i % 2 ? -32768 : 32767;         // full scale at the Nyquist rate
    signals[2][i] = i % 997 == 0 ? -32768 : 0;      // impulses in silence
    signals[3][i] = (i / 50) % 2 ? -32768 : 32767;  // square wave, 441 Hz
    signals[4][i] = (i / 1000) % 2 ? 32767 : 0;     // square wave from 0, 22 Hz
  }
  const char* names[] = {"full scale", "full scale alternating", "impulses", "square 441 Hz",
                         "square 22 Hz from 0"};
  std::mt19937 rng(5);
  for (int bands : {11, 64, 256}) {
    const std::vector<double> gains[] = {std::vector<double>(bands, 1.0), RandomGains(bands, rng)};
    for (const std::vector<double>& g : gains) {
      const std::vector<double> h = Design(g);
      for (std::size_t s = 0; s < signals.size(); ++s) ExpectSameAsDirect(signals[s], h, names[s]);
    }
  }
}

// Taps that make every output a whole number put every output on a
// truncation boundary: every one of them must be recomputed, and come out
// right. (An output of 0 lies inside the region that truncates to 0.)
TEST(GraphEqFilter, OutputsOnWholeNumbersAreAllRecomputed) {
  std::mt19937 rng(23);
  std::vector<double> h(65, 0.0);
  h[0] = 1;
  h[32] = -2;
  h[64] = 3;
  std::vector<int16_t> x = Noise(5000, rng);
  for (int16_t& s : x) s = static_cast<int16_t>((s / 4) * 2 + 1);  // odd, never 0
  std::vector<int16_t> direct = x;
  FilterDirect(direct, h);
  std::size_t zeros = 0;
  for (int16_t v : direct) zeros += v == 0;
  EXPECT_EQ(ExpectSameAsDirect(x, h, "whole-number outputs"), x.size() - zeros);
}

TEST(GraphEqFilter, SpansShorterThanABlockOrTheFilter) {
  std::mt19937 rng(29);
  const std::vector<double> h = Design(RandomGains(11, rng));  // L = 385, 1664 per block
  for (std::size_t n : {1, 2, 100, 384, 385, 386, 1663, 1664, 1665, 3329}) {
    const std::string what = "n = " + std::to_string(n);
    ExpectSameAsDirect(Noise(n, rng), h, what.c_str());
  }
}

TEST(GraphEqFilter, TheBoundHoldsWithRoomToSpare) {
  std::mt19937 rng(31);
  for (int bands : {1, 11, 256}) {
    const std::vector<double> h = Design(RandomGains(bands, rng));
    const std::vector<int16_t> x = Noise(60000, rng);
    FftFir fir;
    ASSERT_TRUE(fir.Prepare(h));
    std::vector<double> y(x.size()), bound(x.size());
    fir.Values(x, y, bound);
    double worst = 0;
    for (std::size_t q = 0; q < x.size(); ++q)
      worst = std::fmax(worst, std::fabs(y[q] - DirectOutput(h, x.data(), q)) / bound[q]);
    EXPECT_LT(worst, 0.1) << bands << " bands";
    std::printf("    %3d bands: largest error %.2e of the bound\n", bands, worst);
  }
}

// Two interpreter threads may equalise at once: each plans its own
// transforms (FFTW's planner is shared) and filters in parts of its own.
TEST(GraphEqFilter, TwoCallsAtOnce) {
  std::mt19937 rng(37);
  const std::vector<double> h[2] = {Design(RandomGains(11, rng)), Design(RandomGains(33, rng))};
  const std::vector<int16_t> x = Noise(50000, rng);
  std::vector<int16_t> direct[2] = {x, x}, fast[2] = {x, x};
  for (int c = 0; c < 2; ++c) FilterDirect(direct[c], h[c]);
  for (int round = 0; round < 20; ++round) {
    std::thread calls[2];
    for (int c = 0; c < 2; ++c)
      calls[c] = std::thread([&, c] {
        fast[c] = x;
        GraphEqFilter filter;
        int64_t wrapped = 0;
        if (filter.Prepare(h[c], x.size())) filter.Apply(fast[c], wrapped);
      });
    for (std::thread& call : calls) call.join();
    for (int c = 0; c < 2; ++c) ASSERT_EQ(fast[c], direct[c]) << "round " << round;
  }
}

// Without the memory for every thread's buffers the filter takes fewer
// threads (half as many at each refusal), and without the memory for the
// copies of the parts' histories one part: the same samples either way.
TEST(GraphEqFilter, WithLessMemoryFewerThreadsOrOnePart) {
  std::mt19937 rng(43);
  const std::vector<double> h = Design(RandomGains(11, rng));  // M = 2048
  const std::vector<int16_t> x = Noise(100000, rng);
  std::vector<int16_t> direct = x;
  const int64_t direct_wrapped = FilterDirect(direct, h);
  const std::size_t m = FftFir::FftSize(h.size()), bins = m / 2 + 1;
  const std::size_t spectrum = 64 + 16 * bins, one_thread = 8 * m + 16 * bins + 2 * m;
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  for (bool room_for_the_copies : {true, false}) {
    SCOPED_TRACE(room_for_the_copies ? "two threads' buffers" : "no room left to filter");
    std::vector<int16_t> fast = x;
    FftFir fir;
    SetMemoryLimit(live + spectrum + 64 + (5 * one_thread) / 2 + 8 * sizeof(void*) * 4);
    EXPECT_TRUE(fir.Prepare(h, 8));
    EXPECT_EQ(fir.threads(), 2u);
    fir.SetPartWork(0);
    if (!room_for_the_copies) SetMemoryLimit(LiveBytes());
    int64_t wrapped = 0;
    fir.Apply(fast, wrapped);
    SetMemoryLimit(saved);
    EXPECT_EQ(fast, direct);
    EXPECT_EQ(wrapped, direct_wrapped);
  }
  EXPECT_EQ(LiveBytes(), live);
}

TEST(GraphEqFilter, TapsTheFftCannotTakeGoToTheDirectForm) {
  std::vector<double> h = Design({1.0, INFINITY});
  EXPECT_FALSE(FftFir::Suits(h));
  GraphEqFilter filter;
  ASSERT_TRUE(filter.Prepare(h, 100000));
  EXPECT_FALSE(filter.fast());
  std::vector<int16_t> x(100000, 1000);
  int64_t wrapped = 0;
  EXPECT_EQ(filter.Apply(x, wrapped), x.size());
  EXPECT_EQ(x[5000], 0);                               // inf - inf: NaN, stored as 0
  EXPECT_EQ(wrapped, static_cast<int64_t>(x.size()));  // and counted, as every output is
  EXPECT_FALSE(FftFir::Suits(Design({40000.0})));  // outputs beyond 2^30 possible
  EXPECT_TRUE(FftFir::Suits(Design({100.0})));
}

}  // namespace
}  // namespace ondul::fx
