// The real FFT against the direct DFT, its tables, and its plan's ownership
// of them.
#include "spectral/real_fft.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/work_memory.h"

namespace ondul::spectral {
namespace {

// Holds RealFftPlan to values worked out independently: a direct sum for random input, closed
// forms for simple signals, and literal entries for the tables. A plan is prepared for one length,
// then transforms arrays of that length in place, leaving bin k at index bit_reversed()[k] with
// its imaginary part one place on, so the checks look bins up through that table. The remaining
// tests follow the tables' ownership, through release, repeated preparation, refused memory and
// the end of scope, by comparing LiveBytes before and after.
const double kHalfRoot2 = std::sqrt(2.0) / 2;

// Bin k of (2/n) times the forward DFT, in long double.
std::pair<double, double> DirectBin(const std::vector<double>& x, std::size_t k) {
  // Reducing k * m modulo n drops whole turns, which leaves the sum unchanged but keeps the angle
  // below 2 pi, where a large product would cost precision.
  const std::size_t n = x.size();
  long double re = 0, im = 0;
  for (std::size_t m = 0; m < n; ++m) {
    const long double a = 2 * std::numbers::pi_v<long double> * ((k * m) % n) / n;
    re += x[m] * std::cos(a);
    im -= x[m] * std::sin(a);
  }
  return {static_cast<double>(2 * re / n), static_cast<double>(2 * im / n)};
}

// Takes its argument by value because the transform overwrites its array; the caller's samples
// stay available for DirectBin.
std::vector<double> Transformed(std::vector<double> x) {
  RealFftPlan plan;
  EXPECT_EQ(plan.FftPrepare(static_cast<int32_t>(x.size())), FftPrepareStatus::kReady);
  plan.FftTransform(x.data());
  return x;
}

TEST(RealFft, PositionTableIsTwiceTheBitReversedIndex) {
  RealFftPlan plan;
  ASSERT_EQ(plan.FftPrepare(8), FftPrepareStatus::kReady);
  // With n = 8 there are 4 bins and two-bit indices: bin 1 (01) reverses to 2 (10), and doubling
  // gives 4, the index of its real part among the doubles.
  EXPECT_EQ(std::vector<int32_t>(plan.bit_reversed(), plan.bit_reversed() + 4),
            (std::vector<int32_t>{0, 4, 2, 6}));
  ASSERT_EQ(plan.FftPrepare(16), FftPrepareStatus::kReady);
  EXPECT_EQ(std::vector<int32_t>(plan.bit_reversed(), plan.bit_reversed() + 8),
            (std::vector<int32_t>{0, 8, 4, 12, 2, 10, 6, 14}));
}

// Pair g holds (-sin, -cos) of the angle 2*pi*bitrev(g)/n.
TEST(RealFft, TwiddlePairsAreInBitReversedOrder) {
  const double s8 = std::sin(std::numbers::pi / 8), c8 = std::cos(std::numbers::pi / 8);
  // One list serves both lengths, since the table for 8 is the first half of that for 16: pair 1
  // is bitrev 2 of 8 or 4 of 16, a quarter turn either way. EXPECT_NEAR does not tell -0.0 from
  // 0.0.
  const std::vector<double> n16 = {-0.0,        -1.0,       -1.0, -0.0, -kHalfRoot2, -kHalfRoot2,
                                   -kHalfRoot2, kHalfRoot2, -s8,  -c8,  -c8,         s8,
                                   -c8,         -s8,        -s8,  c8};
  for (const int32_t n : {8, 16}) {
    RealFftPlan plan;
    ASSERT_EQ(plan.FftPrepare(n), FftPrepareStatus::kReady);
    for (int32_t i = 0; i < n; ++i)
      EXPECT_NEAR(plan.sine_table()[i], n16[i], 1e-15) << "n = " << n << ", position " << i;
  }
}

TEST(RealFft, MatchesTheDirectTransformScaledByTwoOverN) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  for (const std::size_t n : {2u, 4u, 8u, 16u, 1024u, 65536u}) {
    std::vector<double> x(n);
    for (double& v : x) v = sample(random);
    const std::vector<double> y = Transformed(x);
    RealFftPlan plan;
    // This plan only supplies the positions; the one that did the transform ended inside
    // Transformed.
    ASSERT_EQ(plan.FftPrepare(static_cast<int32_t>(n)), FftPrepareStatus::kReady);
    // The direct sum costs n steps per bin, so n = 65536 is checked at 8 bins, 0 to 28693, instead
    // of 32768.
    const std::size_t step = n > 1024 ? 4099 : 1;  // a spread of bins for the long one
    for (std::size_t k = 0; k < n / 2; k += step) {
      const auto [re, im] = DirectBin(x, k);
      const int32_t at = plan.bit_reversed()[k];
      EXPECT_NEAR(y[at], re, 1e-9 * 32768) << "n = " << n << ", bin " << k;
      EXPECT_NEAR(y[at + 1], k == 0 ? 0.0 : im, 1e-9 * 32768) << "n = " << n << ", bin " << k;
    }
    // Exactly zero: the place beside bin 0 does not carry bin n/2, unlike the layout of
    // PackedRealFft.
    EXPECT_EQ(y[1], 0.0);
  }
}

TEST(RealFft, ConstantCosineSineAndAlternatingInputs) {
  constexpr std::size_t n = 8192;
  constexpr double kTolerance = 1e-9;
  RealFftPlan plan;
  ASSERT_EQ(plan.FftPrepare(n), FftPrepareStatus::kReady);
  // Points into the plan's own table, so it holds only until the plan is prepared again or
  // released.
  const int32_t* at = plan.bit_reversed();

  std::vector<double> x(n, 100.0);
  plan.FftTransform(x.data());
  // Bin 0 comes out at twice the mean, since 2/n times the sum of n values of 100 is 200; a cosine
  // in another bin comes out at its own amplitude.
  EXPECT_NEAR(x[0], 200.0, kTolerance);
  for (std::size_t i = 1; i < n; ++i) ASSERT_NEAR(x[i], 0.0, kTolerance) << "position " << i;

  // The lowest bin above 0, one in between, and the highest one kept, n/2 - 1 = 4095.
  for (const std::size_t k : {1u, 150u, 4095u}) {
    std::vector<double> c(n), s(n);
    for (std::size_t m = 0; m < n; ++m) {
      const double a = 2 * std::numbers::pi * static_cast<double>((k * m) % n) / n;
      c[m] = 1000 * std::cos(a);
      s[m] = 1000 * std::sin(a);
    }
    plan.FftTransform(c.data());
    plan.FftTransform(s.data());
    EXPECT_NEAR(c[at[k]], 1000.0, kTolerance * 1000) << "bin " << k;
    EXPECT_NEAR(c[at[k] + 1], 0.0, kTolerance * 1000) << "bin " << k;
    EXPECT_NEAR(s[at[k]], 0.0, kTolerance * 1000) << "bin " << k;
    // Negative because the forward transform subtracts the sine terms, as DirectBin does.
    EXPECT_NEAR(s[at[k] + 1], -1000.0, kTolerance * 1000) << "bin " << k;
    double elsewhere = 0;
    // The largest magnitude outside bin k, over both spectra, so leakage in either one fails the
    // check.
    for (std::size_t j = 0; j < n / 2; ++j)
      if (j != k)
        elsewhere = std::max(
            {elsewhere, std::hypot(c[at[j]], c[at[j] + 1]), std::hypot(s[at[j]], s[at[j] + 1])});
    EXPECT_LT(elsewhere, kTolerance * 1000) << "bin " << k;
  }

  // Everything is in bin n/2, which is not kept.
  std::vector<double> alternating(n);
  for (std::size_t m = 0; m < n; ++m) alternating[m] = m % 2 ? -1.0 : 1.0;
  plan.FftTransform(alternating.data());
  for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(alternating[i], 0.0) << "position " << i;
}

TEST(RealFft, ReleaseLeavesThePlanUnprepared) {
  RealFftPlan plan;
  ASSERT_EQ(plan.FftPrepare(16), FftPrepareStatus::kReady);
  EXPECT_EQ(plan.half_length(), 8);
  plan.FftRelease();
  EXPECT_EQ(plan.half_length(), 0);
  EXPECT_EQ(plan.sine_table(), nullptr);
  EXPECT_EQ(plan.bit_reversed(), nullptr);
  plan.FftRelease();  // twice is harmless
}

// The tables are the library's work memory: with room for none, then for
// the twiddle table alone, the plan is refused at that table and keeps
// nothing; a prepared plan's tables are counted until its scope ends.
TEST(RealFft, TablesThatCannotBeHadAreReportedAndNothingIsKept) {
  struct Case {
    std::size_t room;
    FftPrepareStatus status;
    const char* line;
  };
  // Room for the 65536 doubles and not a byte more, so the request for the position table that
  // follows is the one refused.
  constexpr std::size_t kSineTable = 65536 * sizeof(double);  // n = 65536
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  for (const Case& c :
       {Case{0, FftPrepareStatus::kNoSineTable, "Error allocating memory for Sine table.\n"},
        Case{kSineTable, FftPrepareStatus::kNoBitReversed,
             "Error allocating memory for BitReversed.\n"}}) {
    SCOPED_TRACE(c.room);
    RealFftPlan plan;
    // Set relative to the bytes already in use, so the room is the same whatever else is held at
    // this point.
    SetMemoryLimit(live + c.room);
    const FftPrepareStatus status = plan.FftPrepare(65536);
    // Put back before the checks, so that the lowered limit covers FftPrepare alone.
    SetMemoryLimit(saved);
    EXPECT_EQ(status, c.status);
    EXPECT_STREQ(FftFailureLine(c.status), c.line);
    EXPECT_EQ(plan.half_length(), 0);
    EXPECT_EQ(plan.sine_table(), nullptr);
    // In the second case the twiddle table had already been obtained, so this shows that the
    // refusal gives it back.
    EXPECT_EQ(LiveBytes(), live);
  }
  {
    RealFftPlan plan;
    ASSERT_EQ(plan.FftPrepare(64), FftPrepareStatus::kReady);
    // n doubles and n/2 positions: 64 * 8 + 32 * 4 = 640 bytes, then 16 * 8 + 8 * 4 = 160 for the
    // shorter length.
    EXPECT_EQ(LiveBytes(), live + 64 * sizeof(double) + 32 * sizeof(int32_t));
    ASSERT_EQ(plan.FftPrepare(16), FftPrepareStatus::kReady);  // the tables of 64 given back
    EXPECT_EQ(LiveBytes(), live + 16 * sizeof(double) + 8 * sizeof(int32_t));
  }
  EXPECT_EQ(LiveBytes(), live);  // given back at the end of the scope
  EXPECT_EQ(FftFailureLine(FftPrepareStatus::kReady), nullptr);
}

// Two threads, each with its own plan of another length, transforming at
// once, get what each gets alone.
TEST(RealFft, PlansOfTwoThreadsAreIndependent) {
  auto run = [](std::size_t n, std::vector<double>* out) {
    std::vector<double> x(n);
    for (int round = 0; round < 20; ++round) {
      // Refilled each round because the transform replaced the samples; the values depend only on
      // m and n, so every run starts from the same input.
      for (std::size_t m = 0; m < n; ++m) x[m] = static_cast<double>((m * 31 + n) % 1000);
      // A new plan each round makes the threads build and give back tables while the other is
      // working, besides transforming.
      RealFftPlan plan;
      if (plan.FftPrepare(static_cast<int32_t>(n)) != FftPrepareStatus::kReady) return;
      plan.FftTransform(x.data());
    }
    *out = x;
  };
  std::vector<double> alone8k, alone64k, together8k, together64k;
  run(8192, &alone8k);
  run(65536, &alone64k);
  std::thread a(run, 8192, &together8k);
  std::thread b(run, 65536, &together64k);
  a.join();
  b.join();
  // Compared exactly, without a tolerance: the same arithmetic on the same input must give the
  // same doubles.
  EXPECT_EQ(together8k, alone8k);
  EXPECT_EQ(together64k, alone64k);
}

}  // namespace
}  // namespace ondul::spectral
