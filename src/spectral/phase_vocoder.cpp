/*
 * Turns packed spectra into a magnitude and frequency per bin and back. The analysis scales each
 * wrapped phase advance to a deviation and adds the bin's centre; the synthesis takes the centre
 * off again and sums the deviations into a phase. Both build on what the previous frame left in
 * the memories, so a channel's frames must be passed in order.
 */
#include "spectral/phase_vocoder.h"

#include <cmath>

#include "core/sample.h"

namespace ondul::spectral {

void ScaleAnalysis(PhaseMemories& memories, std::size_t n2, double decimation, double rate) {
  // Later calls keep the first call's factors, even if they pass another n2, decimation or rate.
  if (memories.analysis_scaled) return;
  memories.analysis_spacing = rate / (2.0 * static_cast<double>(n2));
  memories.analysis_factor = rate / (kTwoPiShort * decimation);
  memories.analysis_scaled = true;
}

void ScaleSynthesis(PhaseMemories& memories, std::size_t n2, double interpolation, double rate) {
  if (memories.synthesis_scaled) return;
  memories.synthesis_spacing = rate / (2.0 * static_cast<double>(n2));
  memories.synthesis_factor = kTwoPiShort * interpolation / rate;
  memories.synthesis_scaled = true;
}

void SpectrumToFrequencies(const double* spectrum, double* polar, std::size_t n2, double decimation,
                           double rate, std::size_t channel, PhaseMemories& memories) {
  ScaleAnalysis(memories, n2, decimation, rate);
  const double fa = memories.analysis_spacing, ka = memories.analysis_factor;
  double* previous = memories.analysis[channel];
  for (std::size_t i = 0; i <= n2; ++i) {
    const double re = i == n2 ? spectrum[1] : spectrum[2 * i];
    const double im = i == 0 || i == n2 ? 0.0 : spectrum[2 * i + 1];
    const double magnitude = std::hypot(re, im);
    polar[2 * i] = magnitude;
    double d = 0.0;
    // A zero value has no phase: d stays 0, which reads as the bin's centre, and previous[i] keeps
    // the last phase measured.
    if (magnitude != 0.0) {
      const double phase = -std::atan2(im, re);
      // From -3 to 3 the raw advance is 6, which the loops below bring to about -0.28.
      d = phase - previous[i];
      previous[i] = phase;
      while (d > kPiShort) d -= kTwoPiShort;
      while (d < -kPiShort) d += kTwoPiShort;
    }
    polar[2 * i + 1] = d * ka + static_cast<double>(i) * fa;
  }
}

void FrequenciesToSpectrum(const double* polar, double* spectrum, std::size_t n2,
                           double interpolation, double rate, std::size_t channel,
                           PhaseMemories& memories) {
  ScaleSynthesis(memories, n2, interpolation, rate);
  const double fs = memories.synthesis_spacing, ks = memories.synthesis_factor;
  double* running = memories.synthesis[channel];
  for (std::size_t i = 0; i <= n2; ++i) {
    const double magnitude = polar[2 * i];
    // The sum is kept in frequency units and becomes radians only through ks; it advances even
    // where the magnitude is 0.
    running[i] += polar[2 * i + 1] - static_cast<double>(i) * fs;
    const double phase = running[i] * ks;
    spectrum[i == n2 ? 1 : 2 * i] = magnitude * std::cos(phase);
    // Bin 0's imaginary part lands on position 1 first; bin n2 overwrites it.
    if (i < n2) spectrum[2 * i + 1] = -magnitude * std::sin(phase);
  }
}

}  // namespace ondul::spectral
