// The vocoder's packed real FFT: its layout and scaling, the round trip, and
// the fast transform, which must give the plain one's values bit for bit.
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/sample.h"
#include "spectral/bit_reversed_fft.h"
#include "spectral/packed_real_fft.h"
#include "support/paths.h"

namespace ondul::spectral {
namespace {

constexpr std::size_t kN = 2048;  // complex values, as the vocoder uses it

std::vector<double> Noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = u(rng);
  return x;
}

// Zeros of both signs: every sum and product is a zero then, whose sign the
// fast transform must get right too.
std::vector<double> SignedZeros(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<double> x(n);
  for (double& v : x) v = (rng() & 1u) ? -0.0 : 0.0;
  return x;
}

// Every position but those listed is within tolerance of 0. The short
// constants (2 pi as 6.2831853) leave errors of a few 1e-9.
void ExpectOnly(const std::vector<double>& x,
                std::vector<std::pair<std::size_t, double>> expected) {
  std::vector<double> want(x.size(), 0.0);
  for (auto [pos, v] : expected) want[pos] = v;
  for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], want[i], 1e-7) << "position " << i;
}

TEST(PackedRealFft, ForwardLayoutOfConstantsAlternationsAndTones) {
  std::vector<double> x(2 * kN, 0.75);
  PackedRealFft(x.data(), kN, true);
  ExpectOnly(x, {{0, 0.75}});

  for (std::size_t m = 0; m < 2 * kN; ++m) x[m] = m % 2 ? -1.0 : 1.0;
  PackedRealFft(x.data(), kN, true);
  ExpectOnly(x, {{1, 1.0}});

  // Amplitude A on bin k: A/2 at 2k for a cosine, +A/2 at 2k+1 for a sine.
  for (std::size_t k : {1, 37, 2047}) {
    const double a = 0.6;
    for (std::size_t m = 0; m < 2 * kN; ++m) x[m] = a * std::cos(2 * kPi * k * m / (2 * kN));
    PackedRealFft(x.data(), kN, true);
    ExpectOnly(x, {{2 * k, a / 2}});
    for (std::size_t m = 0; m < 2 * kN; ++m) x[m] = a * std::sin(2 * kPi * k * m / (2 * kN));
    PackedRealFft(x.data(), kN, true);
    ExpectOnly(x, {{2 * k + 1, a / 2}});
  }
}

TEST(PackedRealFft, InverseOfSingleBins) {
  std::vector<double> x(2 * kN, 0.0);
  struct Case {
    std::size_t pos;
    double (*sample)(std::size_t m);
  } cases[] = {
      {0, [](std::size_t) { return 1.0; }},
      {1, [](std::size_t m) { return m % 2 ? -1.0 : 1.0; }},
      {2 * 5, [](std::size_t m) { return 2 * std::cos(2 * kPi * 5 * m / (2 * kN)); }},
  };
  for (const Case& c : cases) {
    std::fill(x.begin(), x.end(), 0.0);
    x[c.pos] = 1.0;
    PackedRealFft(x.data(), kN, false);
    for (std::size_t m = 0; m < 2 * kN; ++m)
      ASSERT_NEAR(x[m], c.sample(m), 1e-7) << c.pos << " " << m;
  }
}

TEST(PackedRealFft, ForwardThenInverseGivesTheInputBack) {
  for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{8}, kN}) {
    const std::vector<double> input = Noise(2 * n, static_cast<unsigned>(n));
    std::vector<double> x = input;
    PackedRealFft(x.data(), n, true);
    PackedRealFft(x.data(), n, false);
    for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], input[i], 1e-12) << n << " " << i;
  }
}

TEST(ReorderBitReversed, SwapsPairsToTheirReversedIndex) {
  std::vector<double> x(16);
  for (std::size_t i = 0; i < 16; ++i) x[i] = static_cast<double>(i);
  ReorderBitReversed(x.data(), 16);  // 8 complex values: 0 4 2 6 1 5 3 7
  EXPECT_EQ(x, (std::vector<double>{0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 10, 11, 6, 7, 14, 15}));
}

// The fast transform leaves bin k in slot SlotOfBin(k), in a padded array,
// and skips the 1/4096
// and the 2 of the plain one; with those put back, every value is the plain
// transform's, to the bit; so is every value of the forward transform that
// windows its input on the way in.
TEST(BitReversedFft, EqualsThePackedTransformBitForBit) {
  const auto tables = std::make_unique<FastFftTables>();
  BuildFastFftTables(*tables);
  // Noise, then signed zeros, on every SIMD path.
  const struct {
    unsigned seed;
    bool zeros;
  } cases[] = {{1, false}, {2, false}, {3, false}, {4, true}, {5, true}};
  test::OnEveryPath([&](simd::Path) {
    for (const auto& c : cases) {
      const unsigned seed = c.seed;
      const std::vector<double> input = c.zeros ? SignedZeros(2 * kN, seed) : Noise(2 * kN, seed);
      std::vector<double> plain = input;
      PackedRealFft(plain.data(), kN, true);
      std::vector<double> fast(kFastLength);
      for (std::size_t m = 0; m < 2 * kN; ++m)
        fast[SlotOffset(m / 2) + m % 2] = input[m] / (2 * kN);
      ForwardBitReversed(fast.data(), *tables);
      ASSERT_EQ(std::memcmp(&fast[0], &plain[0], 2 * sizeof(double)), 0);
      for (std::size_t k = 1; k < kN; ++k) {
        const std::size_t s = SlotOffset(SlotOfBin(*tables, k));
        ASSERT_EQ(std::memcmp(&fast[s], &plain[2 * k], 2 * sizeof(double)), 0) << "bin " << k;
      }

      // Windowed on the way in: the same as windowing first, to the bit.
      const std::vector<double> window = Noise(2 * kN, seed + 10);
      std::vector<double> windowed(kFastLength), fused(kFastLength);
      for (std::size_t m = 0; m < 2 * kN; ++m)
        windowed[SlotOffset(m / 2) + m % 2] = 0.0 + input[m] * window[m];
      ForwardBitReversed(windowed.data(), *tables);
      ForwardWindowed(input.data(), window.data(), fused.data(), *tables);
      for (std::size_t q = 0; q < kN; ++q)
        ASSERT_EQ(std::memcmp(&fused[SlotOffset(q)], &windowed[SlotOffset(q)], 2 * sizeof(double)),
                  0)
            << "slot " << q;

      // Back from the same spectrum.
      std::vector<double> back = plain;
      PackedRealFft(back.data(), kN, false);
      InverseBitReversed(fast.data(), *tables);
      for (std::size_t m = 0; m < 2 * kN; ++m) {
        const double v = fast[SlotOffset(m / 2) + m % 2] * 2.0;  // exact, sign and all
        ASSERT_EQ(std::memcmp(&v, &back[m], sizeof v), 0) << m;
      }
    }
  });
}

}  // namespace
}  // namespace ondul::spectral
