/*
 * Runs the spectrum analysis over a block, passes its elements to a REXX stem and turns the
 * outcome into the function's answer. AnalyzeSpectrum gets a StemSink, which puts each element's
 * index into the cursor and writes through WriteStemElement. The returned status then selects the
 * result text and any report still to be printed.
 */
#include "spectral/analyze_into_stem.h"

#include <cstdio>

#include "rexx/report.h"
#include "spectral/spectrum_analysis.h"

namespace ondul::spectral {
namespace {

constexpr ErrorCode kNoMemory = ErrorCode::kWorkMemoryNotAllocated;
constexpr ErrorCode kPoolError = ErrorCode::kVariablePool;

// Borrows the cursor and changes its index on each write, so the cursor must outlive the sink.
class StemSink final : public ElementSink {
 public:
  StemSink(StemCursor* cursor, unsigned function_number)
      : cursor_(cursor), function_number_(function_number) {}
  // WriteStemElement answers 0 for success, hence the comparison; a false means that its error
  // block is already printed.
  bool Write(int32_t index, double value, double position) override {
    cursor_->index = index;
    return WriteStemElement(cursor_, value, position, function_number_) == 0;
  }

 private:
  StemCursor* cursor_;
  unsigned function_number_;
};

}  // namespace

unsigned AnalyzeIntoStem(std::span<const int16_t> block, const BandLayout& layout,
                         StemCursor* cursor, unsigned function_number, Result& result) {
  StemSink sink(cursor, function_number);
  switch (AnalyzeSpectrum(block, layout, sink)) {
    case AnalysisStatus::kDone: result.format("%f", 0.0); return kAccepted;
    // Work memory that cannot be had is reported with FunctionNumber 0, as
    // every work-memory report of the library is.
    case AnalysisStatus::kNoSineTable:
      // This line goes out ahead of the error block. Refuse sets the printed flag, which covers
      // both.
      std::fputs(FftFailureLine(FftPrepareStatus::kNoSineTable), stdout);
      return Refuse(kNoFunction, kNoMemory);
    case AnalysisStatus::kNoBitReversed:
      std::fputs(FftFailureLine(FftPrepareStatus::kNoBitReversed), stdout);
      return Refuse(kNoFunction, kNoMemory);
    case AnalysisStatus::kNoWorkMemory: return Refuse(kNoFunction, kNoMemory);
    // The failed write has already been reported, so only the answer "100" remains to be set;
    // another report here would print the block twice.
    case AnalysisStatus::kStopped: break;
  }
  result.format("%i", static_cast<int>(kPoolError));
  return kRefused;
}

}  // namespace ondul::spectral
