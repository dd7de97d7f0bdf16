// The frame the editors and generators share: a pointer, a length and, for
// a generator, a unit amplitude (argument 2), read in that order; the run
// checked; then the work done on it in place.
#pragma once

#include <cstdint>

#include "frame/frame.h"
#include "frame/check_trac.h"

namespace ondul::edit {

// work(run, n, amplitude) after the checks; amplitude is 0 without
// kAmplitude. A refused call does no work (and so takes no random draw).
// The work answers how many samples it stored wrapped (WavOverflows).
template <bool kAmplitude, class Work>
unsigned OverCheckedRun(const Args& args, Result& result, unsigned fn, Work work) {
  int32_t p = 0;
  int32_t n = 0;
  double amplitude = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  if (kAmplitude && !ReadRealArg(args, 2, fn, kUnitAmplitude, &amplitude)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  SetOverflows(work(run, n, amplitude));
  return AnswerZero(result);
}

}  // namespace ondul::edit
