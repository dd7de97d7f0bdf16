/*
 * Turns a block of samples into bin magnitudes and hands them to a sink one element at a time, per
 * bin or per band. The plan and both arrays are obtained before anything is measured, so a failure
 * there returns before the sink is called. Measuring copies the magnitudes out of the transform
 * buffer in plain bin order, which is why the writing stage needs neither the buffer nor the plan.
 */
#include "spectral/spectrum_analysis.h"

#include <cmath>

#include "core/work_memory.h"

namespace ondul::spectral {
namespace {

// Called only for a preparation that failed; kReady merely completes the switch and would come out
// as kDone.
AnalysisStatus FromPrepare(FftPrepareStatus status) {
  switch (status) {
    case FftPrepareStatus::kNoSineTable: return AnalysisStatus::kNoSineTable;
    case FftPrepareStatus::kNoBitReversed: return AnalysisStatus::kNoBitReversed;
    case FftPrepareStatus::kReady: break;
  }
  return AnalysisStatus::kDone;
}

// Transforms the block with a prepared plan and reads every bin through the
// position table.
void Measure(const RealFftPlan& plan, std::span<const int16_t> block, double* buffer,
             double* magnitudes) {
  const std::size_t n = block.size();
  for (std::size_t i = 0; i < n; ++i) buffer[i] = block[i];
  plan.FftTransform(buffer);
  const int32_t* position = plan.bit_reversed();
  // Each table entry is the index of a bin's real part, with the imaginary part right after it, so
  // the transformed buffer is read in place without being reordered.
  for (std::size_t i = 0; i < n / 2; ++i) {
    const double re = buffer[position[i]];
    const double im = buffer[position[i] + 1];
    magnitudes[i] = std::sqrt(re * re + im * im);
  }
}

// Writes the elements of a measured spectrum in ascending frequency, then
// element 0.
AnalysisStatus WriteElements(const BandLayout& layout, std::span<const double> m,
                             ElementSink& sink) {
  // Serves as the index of the current element, counted from 1, and at the end as the total stored
  // in element 0.
  int32_t written = 0;
  if (layout.kind == BandKind::kBins) {
    for (std::size_t i = 0; i < m.size(); ++i) {
      ++written;
      if (!sink.Write(written, m[i] * m[i], static_cast<double>(i)))
        return AnalysisStatus::kStopped;
    }
  } else {
    // A band with sum 6 over 3 bins is written as 36 / 3 = 12. A false answer from the sink ends
    // the walk, which then reports false itself.
    const bool walked = WalkBands(layout, m, [&](const Band& band) {
      ++written;
      return sink.Write(written, band.sum * band.sum / band.count, band.edge);
    });
    if (!walked) return AnalysisStatus::kStopped;
  }
  // Coming last, the count is written only after every other element was accepted.
  if (!sink.Write(0, written, 0.0)) return AnalysisStatus::kStopped;
  return AnalysisStatus::kDone;
}

}  // namespace

AnalysisStatus AnalyzeSpectrum(std::span<const int16_t> block, const BandLayout& layout,
                               ElementSink& sink) {
  const std::size_t n = static_cast<std::size_t>(layout.n);
  RealFftPlan plan;
  const FftPrepareStatus prepared = plan.FftPrepare(layout.n);
  if (prepared != FftPrepareStatus::kReady) return FromPrepare(prepared);
  WorkArray<double> buffer(n);
  WorkArray<double> magnitudes(n / 2);
  if (!buffer || !magnitudes) return AnalysisStatus::kNoWorkMemory;
  // The block must hold at least layout.n samples, since first(n) does not check; samples beyond
  // that are ignored.
  Measure(plan, block.first(n), buffer.get(), magnitudes.get());
  // The transform buffer is done with; the stem writes may take long.
  buffer.reset();
  plan.FftRelease();
  return WriteElements(layout, {magnitudes.get(), n / 2}, sink);
}

}  // namespace ondul::spectral
