#include "fx/level.h"

#include <cmath>

#include "trac/sample.h"

namespace ondul::fx {
namespace {

int Sign(int16_t x) { return (x > 0) - (x < 0); }

}  // namespace

Means MeasureMeans(std::span<const int16_t> span) {
  // Whole sums of at most 2^31 samples of at most 2^15 stay below 2^53, so
  // integer sums equal the double sums exactly, and vectorise.
  int64_t sum = 0, magnitude = 0;
  for (const int16_t x : span) {
    sum += x;
    magnitude += x < 0 ? -int32_t{x} : int32_t{x};
  }
  const double n = static_cast<double>(span.size());
  return {(static_cast<double>(sum) / n) / kFullScale,
          (static_cast<double>(magnitude) / n) / kFullScale};
}

void ShiftSamples(std::span<int16_t> span, int32_t offset) {
  const int16_t step = WrapToSample(offset);
  for (int16_t& x : span) x = WrapAdd(x, step);
}

int32_t OffsetToTarget(double mean, double target) {
  return TruncToInt32((target - mean) * kFullScale);
}

void ApplyDynamics(std::span<int16_t> span, double d) {
  const double k = std::exp(1.0) * d;
  std::size_t i = 0;
  while (i < span.size()) {
    const int sign = Sign(span[i]);
    if (sign == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    double sum = 0.0;
    while (end < span.size() && Sign(span[end]) == sign) sum += span[end++];
    const double count = static_cast<double>(end - i);
    const double level = (sum / count) / (sign > 0 ? kFullScale : -kFullScale);
    const double gain = std::pow(k, std::log(level)) / level;
    for (; i < end; ++i) span[i] = WrapToSample(TruncToInt64(gain * span[i]));
  }
}

}  // namespace ondul::fx
