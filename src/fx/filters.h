// The band, high- and low-pass filters: pure passes over a span of samples,
// in place, each blending its filtered value with the dry sample. Each
// answers how many samples it stored wrapped: a blend outside the 16-bit
// range once truncated.
#pragma once

#include <cstdint>
#include <span>

namespace ondul::fx {

// Two-pole resonator around a centre frequency, its gain normalised so that
// white noise keeps its power.
struct Resonator {
  double r;  // pole radius, from the band width
  double k;  // twice the pole's real part (times the radius), from the centre
  double g;  // input gain
};
Resonator DesignResonator(double centre_hz, double width_hz);

// y = g*x + k*y1 - r*y2 on the unconverted outputs; a*y + (1-a)*x is stored.
int64_t FilterBand(std::span<int16_t> span, const Resonator& resonator, double amplitude);

// The decay factor of the first-order sections: e^-w with w = 2*pi*f/44100.
double SectionDecay(double limit_hz);

// One-pole, one-zero high-pass: the zero at DC, the pole at the decay
// factor c, unity gain at 22050 Hz:
//   y[n] = c*y[n-1] + (1+c)/2 * (x[n] - x[n-1])
int64_t FilterHigh(std::span<int16_t> span, double limit_hz, double amplitude);

// Two-tap low-pass: unity gain at DC, a zero at -c, which moves towards
// 22050 Hz as the band limit falls:
//   y[n] = (x[n] + c*x[n-1]) / (1+c)
// Vectorised on the active SIMD path, with the same results as
// FilterLowPlain, the definition one sample at a time.
int64_t FilterLow(std::span<int16_t> span, double limit_hz, double amplitude);
int64_t FilterLowPlain(std::span<int16_t> span, double limit_hz, double amplitude);

}  // namespace ondul::fx
