// The spectral gate as its steps read, each routine called as it stands.
#include "spectral/gate_wraps.h"
#include "spectral/packed_real_fft.h"
#include "spectral/spectral_gate.h"
#include "spectral/vocoder_windows.h"
#include "core/sample.h"
#include "core/work_memory.h"

namespace ondul::spectral {
// Multiplying before dividing keeps the fraction until the end: n = 409 gives 4090 / 4096 = 0
// frames, 410 gives 1 and 4096 gives 10.
int64_t GateFrames(int64_t n) { return n > 0 ? 10 * n / static_cast<int64_t>(kGateFrame) : 0; }

// The last frame is taken whole, so the span can pass n: n = 4096 gives 10 frames and 410 * 9 +
// 4096 = 7786 samples.
int64_t GateSpan(int64_t n) {
  const int64_t frames = GateFrames(n);
  return frames >= 1 ? static_cast<int64_t>(kGateHop) * (frames - 1) + kGateFrame : n;
}

bool GateReference(const int16_t* source, int16_t* destination, int64_t n, double threshold,
                   PhaseMemories& memories, int64_t& wrapped) {
  constexpr std::size_t kN = kGateFrame;
  // Each array is released when the call ends, whichever way it ends.
  const WorkArray<double> frame_block(kN), spectrum_block(kN), polar_block(kN + 2),
      analysis_block(kN), synthesis_block(kN);
  const WorkArray<uint64_t> marks_block(WrapMarks::kWords);
  // This check has to stay ahead of the frame loop, which changes destination and memories in
  // place.
  if (!frame_block || !spectrum_block || !polar_block || !analysis_block || !synthesis_block ||
      !marks_block)
    return false;
  WrapMarks marks(marks_block.get());
  double* const frame = frame_block.get();
  double* const spectrum = spectrum_block.get();
  double* const polar = polar_block.get();
  double* const analysis = analysis_block.get();
  double* const synthesis = synthesis_block.get();
  BuildFrameWindows(analysis, synthesis, kN, kGateInterpolation);
  const int64_t frames = GateFrames(n);
  for (int64_t k = 0; k < frames; ++k) {
    const int64_t start = k * static_cast<int64_t>(kGateHop);
    for (std::size_t j = 0; j < kN; ++j) frame[j] = source[start + j] / kFullScale;
    // The offset is a whole multiple of kN, so it reduces to 0 and each frame lands unrotated at
    // the start of spectrum.
    WindowIntoFrame(frame, analysis, kN, spectrum, kN, k * static_cast<long long>(kN));
    // AccumulateFrame adds to its output, so input samples left here would be mixed into the
    // result.
    for (std::size_t j = 0; j < kN; ++j) frame[j] = 0.0;
    PackedRealFft(spectrum, kGateBins, true);
    SpectrumToFrequencies(spectrum, polar, kGateBins, kGateInterpolation, kSampleRate, kGateChannel,
                          memories);
    // A bin exactly at the threshold is kept. Only the magnitude is cleared; the frequency beside
    // it still goes into the resynthesis.
    for (std::size_t j = 0; j < kGateBins; ++j)
      if (threshold > polar[2 * j]) polar[2 * j] = 0.0;
    FrequenciesToSpectrum(polar, spectrum, kGateBins, kGateInterpolation, kSampleRate, kGateChannel,
                          memories);
    PackedRealFft(spectrum, kGateBins, false);
    AccumulateFrame(spectrum, kN, synthesis, frame, kN, k * static_cast<long long>(kN));
    uint8_t bits[WrapMarks::kFrameBytes] = {};
    for (std::size_t j = 0; j < kN; ++j) {
      int16_t& out = destination[start + j];
      // With 30000 in out and whole = 5000, the sum 35000 is marked and -30536 is stored. The sum
      // is taken in 64 bits so that it cannot overflow, and before out is replaced.
      const int32_t whole = TruncToInt32(frame[j] * kFullScale);
      bits[j / 8] |= static_cast<uint8_t>(Outside16(int64_t{out} + whole) << (j % 8));
      out = WrapAdd(out, WrapToSample(whole));
    }
    // Bit j of this frame stands for destination sample start + j; overlapping frames meet in
    // marks, which is counted once after the loop.
    marks.Merge(bits, start);
  }
  wrapped += marks.Count();
  return true;
}

}  // namespace ondul::spectral
