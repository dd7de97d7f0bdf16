// The spectral gate as its steps read, each routine called as it stands.
#include <cstdlib>
#include <memory>

#include "spectral/packed_real_fft.h"
#include "spectral/spectral_gate.h"
#include "spectral/vocoder_windows.h"
#include "trac/sample.h"

namespace ondul::spectral {
namespace {

WorkAllocator work_allocator = std::calloc;

struct FreeWork {
  void operator()(double* p) const { std::free(p); }
};
using WorkArray = std::unique_ptr<double[], FreeWork>;

WorkArray Obtain(std::size_t count) {
  return WorkArray(static_cast<double*>(AllocateWork(count, sizeof(double))));
}

}  // namespace

WorkAllocator SetWorkAllocator(WorkAllocator allocator) {
  const WorkAllocator before = work_allocator;
  work_allocator = allocator;
  return before;
}

void* AllocateWork(std::size_t count, std::size_t size) { return work_allocator(count, size); }

int64_t GateFrames(int64_t n) { return n > 0 ? 10 * n / static_cast<int64_t>(kGateFrame) : 0; }

int64_t GateSpan(int64_t n) {
  const int64_t frames = GateFrames(n);
  return frames >= 1 ? static_cast<int64_t>(kGateHop) * (frames - 1) + kGateFrame : n;
}

bool GateReference(const int16_t* source, int16_t* destination, int64_t n, double threshold,
                   PhaseMemories& memories) {
  constexpr std::size_t kN = kGateFrame;
  // Each array is released when the call ends, whichever way it ends.
  const WorkArray frame = Obtain(kN), spectrum = Obtain(kN), polar = Obtain(kN + 2),
                  analysis = Obtain(kN), synthesis = Obtain(kN);
  if (!frame || !spectrum || !polar || !analysis || !synthesis) return false;

  BuildFrameWindows(analysis.get(), synthesis.get(), kN, kN, kGateInterpolation);
  const int64_t frames = GateFrames(n);
  for (int64_t k = 0; k < frames; ++k) {
    const int64_t start = k * static_cast<int64_t>(kGateHop);
    for (std::size_t j = 0; j < kN; ++j) frame[j] = source[start + j] / kFullScale;
    WindowIntoFrame(frame.get(), analysis.get(), kN, spectrum.get(), kN,
                    k * static_cast<long long>(kN));
    for (std::size_t j = 0; j < kN; ++j) frame[j] = 0.0;
    PackedRealFft(spectrum.get(), kGateBins, true);
    SpectrumToFrequencies(spectrum.get(), polar.get(), kGateBins, kGateInterpolation, kGateRate,
                          kGateChannel, memories);
    for (std::size_t j = 0; j < kGateBins; ++j)
      if (threshold > polar[2 * j]) polar[2 * j] = 0.0;
    FrequenciesToSpectrum(polar.get(), spectrum.get(), kGateBins, kGateInterpolation, kGateRate,
                          kGateChannel, memories);
    PackedRealFft(spectrum.get(), kGateBins, false);
    AccumulateFrame(spectrum.get(), kN, synthesis.get(), frame.get(), kN,
                    k * static_cast<long long>(kN));
    for (std::size_t j = 0; j < kN; ++j) {
      int16_t& out = destination[start + j];
      out = WrapAdd(out, ToSample(frame[j] * kFullScale));
    }
  }
  return true;
}

}  // namespace ondul::spectral
