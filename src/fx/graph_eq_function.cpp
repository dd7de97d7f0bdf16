// WavGraphEQ: one gain per band from a stem, one FIR filter for them all.
#include <memory>
#include <new>

#include "fx/graph_eq_design.h"
#include "fx/graph_eq_filter.h"
#include "rexx/frame.h"
#include "rexx/functions.h"
#include "rexx/report.h"
#include "rexx/stem.h"
#include "trac/check_trac.h"

namespace ondul::fn {

unsigned WavGraphEQ(const Args& args, Result& result) {
  constexpr unsigned kFn = 31;
  constexpr unsigned kNoMemory = 107;
  if (args.count() != 3) return Refuse(kFn, 1);
  int32_t p = 0, n = 0;
  if (!ReadPointerAndLength(args, kFn, &p, &n)) return kRefused;
  StemCursor cursor;
  int32_t bands = 0;
  if (!ReadStemCount(args, 2, kFn, &cursor, &bands)) return kRefused;
  if (!CheckStemCount(bands, kFn)) return kRefused;
  const Run run = CheckTrac(p, n, kFn);
  if (!run) return kRefused;
  float read[kStemMaxValues];
  if (!ReadStemValues(&cursor, bands, kFn, read)) return kRefused;
  double gains[kStemMaxValues];
  for (int32_t k = 0; k < bands; ++k) gains[k] = read[k];

  // Work memory that cannot be had is reported with FunctionNumber 0, which
  // names no function; the trac is still untouched.
  const std::size_t length = static_cast<std::size_t>(fx::GraphEqLength(bands));
  std::unique_ptr<double[]> taps(new (std::nothrow) double[length]);
  if (!taps || !fx::DesignGraphEq({gains, static_cast<std::size_t>(bands)}, {taps.get(), length}))
    return Refuse(kNoFunction, kNoMemory);
  fx::GraphEqFilter filter;
  if (!filter.Prepare({taps.get(), length}, static_cast<std::size_t>(n)))
    return Refuse(kNoFunction, kNoMemory);
  filter.Apply(run.samples(n));
  return AnswerZero(result);
}

}  // namespace ondul::fn
