// The three filters: the resonator's figures, the blend, and the magnitude
// responses of the first-order sections that the function reference
// publishes (docs/fx.md), measured on tones through the real pass.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "fx/filters.h"
#include "core/sample.h"

namespace ondul::fx {
namespace {

TEST(FilterBand, ResonatorOfTheReference) {
  const Resonator z = DesignResonator(1000, 100);
  EXPECT_NEAR(z.r, 0.98585343, 1e-8);
  EXPECT_NEAR(z.k, 1.96563196, 1e-8);
  EXPECT_NEAR(z.g, 0.02385824, 1e-8);
  std::vector<int16_t> x = {10000, 0, 0, 0, 0};
  FilterBand(x, z, 1.0);
  EXPECT_EQ(x, (std::vector<int16_t>{238, 468, 686, 887, 1067}));
  x = {10000, 0, 0, 0, 0};
  FilterBand(x, z, 0.5);
  EXPECT_EQ(x, (std::vector<int16_t>{5119, 234, 343, 443, 533}));
}

TEST(Filters, AmplitudeZeroLeavesTheSamples) {
  const std::vector<int16_t> x = {32767, -32768, 5, 0, -7, 12000};
  std::vector<int16_t> band = x, high = x, low = x;
  FilterBand(band, DesignResonator(22050, 22050), 0.0);
  FilterHigh(high, 1, 0.0);
  FilterLow(low, 22050, 0.0);
  EXPECT_EQ(band, x);
  EXPECT_EQ(high, x);
  EXPECT_EQ(low, x);
}

TEST(Filters, SectionValueIsBoundedBeforeTheBlend) {
  // Full-scale steps: 0.8 of the section's value stays within +-32767, so
  // with a = 1 nothing wraps; with a = -1 the blend 2x - y does, and is
  // counted.
  std::vector<int16_t> x = {-32768, 32767, -32768, 32767};
  EXPECT_EQ(FilterHigh(x, 22050, 1.0), 0);
  for (const int16_t s : x) EXPECT_LE(std::abs(s), 32767);
  std::vector<int16_t> y = {30000, 0};
  EXPECT_EQ(FilterLow(y, 22050, -1.0), 1);
  const double section = 0.8 * 30000 / (1 + SectionDecay(22050));
  EXPECT_EQ(y[0], static_cast<int16_t>(static_cast<int32_t>(2 * 30000 - section)));
  // The resonator's gain at its centre takes a loud tone past full scale.
  std::vector<int16_t> tone(4410);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int16_t>(20000 * std::sin(kTwoPi * 1000 * i / kSampleRate));
  std::vector<int16_t> band = tone;
  const int64_t wrapped = FilterBand(band, DesignResonator(1000, 100), 1.0);
  int64_t beyond = 0;  // the same filter in doubles, its values outside the range counted
  double y1 = 0, y2 = 0;
  const Resonator z = DesignResonator(1000, 100);
  for (const int16_t s : tone) {
    const double v = z.g * s + z.k * y1 - z.r * y2;
    beyond += std::trunc(v) > 32767 || std::trunc(v) < -32768;
    y2 = y1;
    y1 = v;
  }
  EXPECT_GT(wrapped, 1000);
  EXPECT_EQ(wrapped, beyond);
}

// Gain of a section at a frequency, in dB, with a = 1 (the 0.8 scaling
// included): the RMS of a tone of amplitude 10000 after a second of
// settling, over the next second, against the RMS of the tone itself.
double GainDb(int64_t (*section)(std::span<int16_t>, double, double), double limit, double hz) {
  const std::size_t n = 2 * 44100;
  std::vector<int16_t> x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = static_cast<int16_t>(std::lround(10000 * std::cos(kTwoPi * hz * i / kSampleRate + 0.3)));
  std::vector<int16_t> y = x;
  section(y, limit, 1.0);
  double in = 0, out = 0;
  for (std::size_t i = n / 2; i < n; ++i) {
    in += static_cast<double>(x[i]) * x[i];
    out += static_cast<double>(y[i]) * y[i];
  }
  return 10 * std::log10(out / in);
}

constexpr double kProbe[] = {0, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 20000, 22050};
constexpr double kLimits[] = {100, 1000, 5000, 10000};

// Rows: band limits; columns: the probe frequencies above (dB).
constexpr double kHighPassDb[4][12] = {
    {-INFINITY, -8.93, -4.95, -2.91, -2.11, -1.98, -1.95, -1.94, -1.94, -1.94, -1.94, -1.94},
    {-INFINITY, -27.97, -21.97, -16.08, -8.91, -4.93, -2.89, -2.09, -1.97, -1.95, -1.94, -1.94},
    {-INFINITY, -41.64, -35.59, -29.56, -21.63, -15.73, -10.19, -4.60, -2.57, -2.09, -1.95, -1.94},
    {-INFINITY, -46.76, -40.68, -34.63, -26.67, -20.67, -14.78, -7.63, -3.71, -2.40, -1.97, -1.94},
};
constexpr double kLowPassDb[4][12] = {
    {-1.94, -1.94, -1.94, -1.94, -1.94, -1.96, -2.03, -2.50, -4.36, -8.29, -18.67, -44.95},
    {-1.94, -1.94, -1.94, -1.94, -1.94, -1.96, -2.03, -2.50, -4.34, -8.22, -17.77, -24.91},
    {-1.94, -1.94, -1.94, -1.94, -1.94, -1.96, -2.02, -2.43, -4.00, -6.87, -10.62, -11.26},
    {-1.94, -1.94, -1.94, -1.94, -1.94, -1.95, -1.99, -2.28, -3.29, -4.78, -6.05, -6.20},
};

// A high-pass settles to silence on DC: -inf is met exactly.
void ExpectGain(double measured, double expected, double limit, double hz) {
  if (std::isinf(expected))
    EXPECT_EQ(measured, expected) << "limit " << limit << " Hz, tone " << hz << " Hz";
  else
    EXPECT_NEAR(measured, expected, 0.05) << "limit " << limit << " Hz, tone " << hz << " Hz";
}

TEST(FilterHigh, PublishedResponse) {
  for (std::size_t l = 0; l < std::size(kLimits); ++l)
    for (std::size_t f = 0; f < std::size(kProbe); ++f)
      ExpectGain(GainDb(FilterHigh, kLimits[l], kProbe[f]), kHighPassDb[l][f], kLimits[l],
                 kProbe[f]);
}

TEST(FilterLow, PublishedResponse) {
  for (std::size_t l = 0; l < std::size(kLimits); ++l)
    for (std::size_t f = 0; f < std::size(kProbe); ++f)
      ExpectGain(GainDb(FilterLow, kLimits[l], kProbe[f]), kLowPassDb[l][f], kLimits[l], kProbe[f]);
}

}  // namespace
}  // namespace ondul::fx
