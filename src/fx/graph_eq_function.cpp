// WavGraphEQ: one gain per band from a stem, one FIR filter for them all.
#include "fx/graph_eq_design.h"
#include "fx/graph_eq_direct.h"
#include "fx/graph_eq_filter.h"
#include "frame/frame.h"
#include "rexx/stem.h"
#include "frame/check_trac.h"
#include "core/work_memory.h"

namespace ondul {

unsigned fn::WavGraphEQ(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0, n = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  StemCursor cursor;
  int32_t bands = 0;
  if (!ReadStemCount(args, 2, fn, &cursor, &bands)) return kRefused;
  if (!CheckStemCount(bands, fn)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  float read[kStemMaxValues];
  if (!ReadStemValues(&cursor, bands, fn, read)) return kRefused;
  double gains[kStemMaxValues];
  for (int32_t k = 0; k < bands; ++k) gains[k] = read[k];

  // Work memory that cannot be had is reported with FunctionNumber 0, which
  // names no function; the trac is still untouched.
  const std::size_t length = static_cast<std::size_t>(fx::GraphEqLength(bands));
  const WorkArray<double> taps(length);
  if (!taps || !fx::DesignGraphEq({gains, static_cast<std::size_t>(bands)}, {taps.get(), length}))
    return Refuse(kNoFunction, ErrorCode::kWorkMemoryNotAllocated);
  // Where the fast path's memory cannot be had, the direct form, which
  // needs none beyond the taps, stores the same samples.
  fx::GraphEqFilter filter;
  int64_t wrapped = 0;
  if (filter.Prepare({taps.get(), length}, static_cast<std::size_t>(n)))
    filter.Apply(run.samples(n), wrapped);
  else
    wrapped = fx::FilterDirect(run.samples(n), {taps.get(), length});
  SetOverflows(wrapped);
  return AnswerZero(result);
}

}  // namespace ondul
