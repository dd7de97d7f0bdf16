// Phase analysis and synthesis between the vocoder's two transforms.
//
// SpectrumToFrequencies turns a packed spectrum into (magnitude, frequency)
// pairs, the frequency measured from the phase advance since the previous
// frame; FrequenciesToSpectrum sums the frequencies back into running phases
// and rebuilds a spectrum. Both remember their phases from frame to frame and
// from call to call, in PhaseMemories: the library keeps one (see
// vocoder_state.h) and passes it in by reference.
#pragma once

#include <cstddef>

namespace ondul::spectral {

inline constexpr std::size_t kPhaseChannels = 2;
inline constexpr std::size_t kPhaseBins = 4097;  // bins 0 to 4096, the most any frame has

struct PhaseMemories {
  // Per channel and bin: the phase measured in the previous frame, and the
  // running sum of the frequency deviations handed to the synthesis.
  double analysis[kPhaseChannels][kPhaseBins] = {};
  double synthesis[kPhaseChannels][kPhaseBins] = {};
  // Frequency-scale constants, fixed by the first call of each routine.
  bool analysis_scaled = false;
  double analysis_spacing = 0, analysis_factor = 0;  // fa, ka
  bool synthesis_scaled = false;
  double synthesis_spacing = 0, synthesis_factor = 0;  // fs, ks
};

// Fixes the constants on first use, as the routines below do.
void ScaleAnalysis(PhaseMemories& memories, std::size_t n2, double decimation, double rate);
void ScaleSynthesis(PhaseMemories& memories, std::size_t n2, double interpolation, double rate);

// spectrum: 2 n2 doubles (packed layout); polar: 2 n2 + 2 doubles, the
// magnitude and frequency of bins 0 to n2. channel is 0 or 1.
void SpectrumToFrequencies(const double* spectrum, double* polar, std::size_t n2, double decimation,
                           double rate, std::size_t channel, PhaseMemories& memories);
void FrequenciesToSpectrum(const double* polar, double* spectrum, std::size_t n2,
                           double interpolation, double rate, std::size_t channel,
                           PhaseMemories& memories);

}  // namespace ondul::spectral
