// WavAnalyze: the spectrum of a block of samples into a REXX stem.
#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/stem.h"
#include "spectral/analyze_into_stem.h"
#include "spectral/band_layouts.h"
#include "frame/check_trac.h"

namespace ondul {

unsigned fn::WavAnalyze(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  // The layout is chosen before CheckTrac because its n is the number of samples the run is
  // checked for.
  const spectral::BandLayout& layout = spectral::SelectBandLayout(args.text(1));
  StemCursor cursor;
  PrepareStemCursor(args.text(2), args.length(2), spectral::kLargestElementIndex, &cursor);
  // Without this test an unusable name would be refused only when the first element is written,
  // after the analysis had begun.
  if (!cursor.usable) return RefuseUnusableStem(fn, result);
  const Run run = CheckTrac(p, layout.n, fn);
  if (!run) return kRefused;
  return spectral::AnalyzeIntoStem(run.samples(layout.n), layout, &cursor, fn, result);
}

}  // namespace ondul
