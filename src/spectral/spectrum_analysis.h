// The spectrum of one block of samples, as the elements of a stem: one per
// bin for the layout of single bins, one per band for the others, then
// element 0 with the number written.
#pragma once

#include <cstdint>
#include <span>

#include "spectral/band_layouts.h"
#include "spectral/real_fft.h"

namespace ondul::spectral {

// Receives each element the moment it is complete. The stored form of an
// element is the square root of value when position is above 0 and value
// itself at position 0 (bin 0 and element 0). Answers false to stop.
class ElementSink {
 public:
  virtual bool Write(int32_t index, double value, double position) = 0;

 protected:
  ~ElementSink() = default;
};

enum class AnalysisStatus {
  kDone,
  kNoSineTable,  // the transform's tables could not be obtained
  kNoBitReversed,
  kNoWorkMemory,  // the sample buffer or the magnitudes could not be obtained
  kStopped,       // the sink refused an element; element 0 was not written
};

// Analyses the layout.n samples of block (no window, no scaling):
// magnitudes sqrt(re^2 + im^2) of bins 0 to n/2 - 1, then
//   single bins: element i + 1 = (M[i]^2, position i) for every bin i;
//   bands:       element k = (sum^2 / count, position edge) for band k;
// and last element 0 = (number of elements, position 0). The work memory
// (the transform's tables, then the sample buffer, then the magnitudes) is
// the library's, and is given back before returning, on every path.
AnalysisStatus AnalyzeSpectrum(std::span<const int16_t> block, const BandLayout& layout,
                               ElementSink& sink);

}  // namespace ondul::spectral
