#include "fx/filters.h"

#include <algorithm>
#include <cmath>

#include "trac/sample.h"

namespace ondul::fx {
namespace {

// What the first-order sections hand to the blend: their value scaled by
// 0.8, for headroom, and bounded to the sample range.
double SectionValue(double y) { return std::clamp(0.8 * y, -kFullScale, kFullScale); }

int16_t Blend(double amplitude, double filtered, double dry) {
  return ToSample(amplitude * filtered + (1.0 - amplitude) * dry);
}

}  // namespace

Resonator DesignResonator(double centre_hz, double width_hz) {
  Resonator z;
  z.r = std::exp(-kTwoPi * width_hz / kSampleRate);
  z.k = (4.0 * z.r / (1.0 + z.r)) * std::cos(kTwoPi * centre_hz / kSampleRate);
  z.g = std::sqrt(((1.0 + z.r) * (1.0 + z.r) - z.k * z.k) * (1.0 - z.r) / (1.0 + z.r));
  return z;
}

void FilterBand(std::span<int16_t> span, const Resonator& z, double amplitude) {
  double y1 = 0.0, y2 = 0.0;
  for (int16_t& sample : span) {
    const double x = sample;
    const double y = z.g * x + z.k * y1 - z.r * y2;
    sample = Blend(amplitude, y, x);
    y2 = y1;
    y1 = y;
  }
}

double SectionDecay(double limit_hz) { return std::exp(-kTwoPi * limit_hz / kSampleRate); }

void FilterHigh(std::span<int16_t> span, double limit_hz, double amplitude) {
  const double c = SectionDecay(limit_hz);
  const double b = 0.5 * (1.0 + c);
  double x1 = 0.0, y1 = 0.0;
  for (int16_t& sample : span) {
    const double x = sample;
    const double y = c * y1 + b * (x - x1);
    sample = Blend(amplitude, SectionValue(y), x);
    x1 = x;
    y1 = y;
  }
}

void FilterLow(std::span<int16_t> span, double limit_hz, double amplitude) {
  const double c = SectionDecay(limit_hz);
  const double b = 1.0 / (1.0 + c);
  double x1 = 0.0;
  for (int16_t& sample : span) {
    const double x = sample;
    const double y = b * (x + c * x1);
    sample = Blend(amplitude, SectionValue(y), x);
    x1 = x;
  }
}

}  // namespace ondul::fx
