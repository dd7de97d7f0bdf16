// What the fast gate's exactness rests on: the vector phase estimate's
// error bound, libm's accuracy as assumed, the twiddles' modulus in the
// transform bound; and the long call in which the old fast rules drifted.
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/sample.h"
#include "core/simd.h"
#include "spectral/bit_reversed_fft.h"
#include "spectral/phase_estimate.h"
#include "spectral/phase_vocoder.h"
#include "spectral/spectral_gate.h"

namespace ondul::spectral {
namespace {

// Pairs (re, im) around every place the estimate changes its way: the
// axes, the diagonal, the ratio 1/2 where the reduction switches, tiny and
// unequal scales, and random values of the vocoder's sizes.
std::vector<std::pair<double, double>> AwkwardPairs(std::size_t random) {
  std::mt19937_64 rng(11);
  std::normal_distribution<double> normal(0.0, 1e-5);
  std::uniform_int_distribution<int> ulps(-8, 8);
  std::vector<std::pair<double, double>> pairs;
  for (std::size_t i = 0; i < random; ++i) {
    const double re = normal(rng), im = normal(rng);
    pairs.push_back({re, im});
    const double near = std::nextafter(re, 0.0) + ulps(rng) * 0x1p-52 * std::fabs(re);
    for (const double ratio : {1.0, 0.5, 2.0, -0.5, -1.0, 1e-9, 1e9})
      pairs.push_back({re, near * ratio});
    pairs.push_back({re * 1e-150, im});
    pairs.push_back({re, 0.0});
    pairs.push_back({re, -0.0});
    pairs.push_back({0.0, im});
  }
  return pairs;
}

template <class Isa>
[[gnu::always_inline]] inline void EstimateAll(const std::vector<std::pair<double, double>>& in,
                                               std::vector<double>& out) {
  using V = typename Isa::F64;
  constexpr std::size_t L = Isa::kDoubles;
  for (std::size_t i = 0; i + L <= in.size(); i += L) {
    V re, im, hi, lo;
    for (std::size_t k = 0; k < L; ++k) {
      re[k] = in[i + k].first;
      im[k] = in[i + k].second;
    }
    EstimatePhase<Isa>(re, im, hi, lo);
    for (std::size_t k = 0; k < L; ++k)
      out[i + k] = static_cast<double>(static_cast<long double>(hi[k]) + lo[k] -
                                       -atan2l(in[i + k].second, in[i + k].first));
  }
}

struct EstimateKernel {
  template <class Isa>
  [[gnu::always_inline]] static void Run(const std::vector<std::pair<double, double>>& in,
                                         std::vector<double>& out) {
    EstimateAll<Isa>(in, out);
  }
};

void EstimatePlain(const std::vector<std::pair<double, double>>& in, std::vector<double>& out) {
  EstimateAll<OneLane>(in, out);
}

// The estimate against atan2 in extended precision, on every path: within
// the error the fast gate assumes of it.
TEST(PhaseEstimate, StaysWithinItsBound) {
  const auto pairs = AwkwardPairs(200000);
  for (const simd::Path path : simd::kPaths) {
    if (!simd::Supported(path)) continue;
    const simd::ScopedPath scoped(path);
    std::vector<double> error(pairs.size(), 0.0);
    simd::Pick<EstimateKernel>(EstimatePlain)(pairs, error);
    double worst = 0.0;
    for (const double e : error) worst = std::max(worst, std::fabs(e));
    EXPECT_LE(worst, kPhaseEstimateError) << simd::PathName(path);
    EXPECT_GT(worst, 0.0);
  }
}

// Error in units in the last place of the exact value x.
double Ulps(double got, long double x) {
  const double e = static_cast<double>(x);
  const double ulp = std::nextafter(std::fabs(e), INFINITY) - std::fabs(e);
  return static_cast<double>(fabsl(static_cast<long double>(got) - x)) / ulp;
}

// The fast gate assumes atan2, hypot, cos and sin within 1 ulp (glibc's
// measured worst is near 0.52 to 0.57); and atan2 of a real value its
// standard answer, taken without a call.
TEST(LibmAccuracy, IsWhatTheBoundAssumes) {
  std::mt19937_64 rng(5);
  std::normal_distribution<double> normal(0.0, 1e-5);
  std::uniform_real_distribution<double> phase(-2e5, 2e5);
  double worst[4] = {};
  for (int i = 0; i < 1000000; ++i) {
    const double re = normal(rng), im = normal(rng), p = phase(rng);
    worst[0] = std::max(worst[0], Ulps(std::atan2(im, re), atan2l(im, re)));
    worst[1] = std::max(worst[1], Ulps(std::hypot(re, im), hypotl(re, im)));
    worst[2] = std::max(worst[2], Ulps(std::cos(p), cosl(p)));
    worst[3] = std::max(worst[3], Ulps(std::sin(p), sinl(p)));
  }
  for (const double w : worst) EXPECT_LT(w, 1.0);
  for (const double re : {1e-300, 0.25, 3.0}) {
    EXPECT_EQ(std::bit_cast<uint64_t>(std::atan2(0.0, re)), std::bit_cast<uint64_t>(0.0));
    EXPECT_EQ(std::atan2(0.0, -re), kPi);
    EXPECT_EQ(std::hypot(re, 0.0), re);
  }
}

// The transform's bound takes every twiddle's modulus below 1 + 1e-12.
TEST(GateBound, TwiddlesStayOnTheUnitCircle) {
  const auto tables = std::make_unique<FastFftTables>();
  BuildFastFftTables(*tables);
  double worst = 0.0;
  const auto check = [&](const double* w, std::size_t pairs) {
    for (std::size_t i = 0; i < pairs; ++i)
      worst = std::max(worst, std::hypot(w[2 * i], w[2 * i + 1]) - 1.0);
  };
  check(tables->inverse_stage, kFastBins - 1);
  check(tables->inverse_pack, kFastBins / 2 + 1);
  EXPECT_LT(worst, 1e-12);
}

// Steady tones high in the band, at threshold 0, in one call of 10.3 M
// samples: the old fast rules, turning each bin by its wraps, drifted from
// the running phase the definition chains and stored some samples one off
// (3 in 10 M samples). Every sample and every memory is the definition's.
// About 5 s in a release build (the reference runs at 2.5 M samples/s).
TEST(SpectralGate, StaysExactOverALongCallOfHighTones) {
  // On the plain path the gate is the reference: nothing to compare.
  if (simd::Active() == simd::Path::kPlain) GTEST_SKIP() << "the plain path is the reference";
  const int64_t n = 10300000;
  const std::size_t span = static_cast<std::size_t>(GateSpan(n));
  std::vector<int16_t> source(span);
  for (std::size_t i = 0; i < span; ++i) {
    double v = 0.0;
    for (const double hz : {15000.0, 17250.0, 19500.0, 21500.0})
      v += 0.2 * std::sin(2 * kPi * hz * static_cast<double>(i) / 44100.0);
    source[i] = static_cast<int16_t>(32767 * v);
  }
  const auto plain = std::make_unique<PhaseMemories>();
  const auto fast = std::make_unique<PhaseMemories>();
  std::vector<int16_t> a(span, 0), b(span, 0);
  int64_t wrapped = 0, fast_wrapped = 0;
  ASSERT_TRUE(GateReference(source.data(), a.data(), n, 0.0, *plain, wrapped));
  GateProfile profile;
  ASSERT_TRUE(SpectralGate(source.data(), b.data(), n, 0.0, *fast, fast_wrapped, &profile));
  std::size_t differing = 0;
  for (std::size_t i = 0; i < span; ++i) differing += a[i] != b[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(fast_wrapped, wrapped);
  for (std::size_t i = 0; i < kPhaseBins; ++i) {
    ASSERT_EQ(std::bit_cast<uint64_t>(plain->analysis[kGateChannel][i]),
              std::bit_cast<uint64_t>(fast->analysis[kGateChannel][i]))
        << "bin " << i;
    ASSERT_EQ(std::bit_cast<uint64_t>(plain->synthesis[kGateChannel][i]),
              std::bit_cast<uint64_t>(fast->synthesis[kGateChannel][i]))
        << "bin " << i;
  }
  std::printf("%lld frames: %lld bins by the definition's steps, %lld frames recomputed\n",
              static_cast<long long>(profile.frames), static_cast<long long>(profile.exact_bins),
              static_cast<long long>(profile.recomputed_frames));
}

}  // namespace
}  // namespace ondul::spectral
