/*
 * Resolves a call's tracs left first; a refused right one also discards the good left, since
 * callers test only left for null.
 */
#include "trac/wav_tracs.h"

#include "trac/check_trac.h"

namespace ondul::wav {

FrameTargets CheckTracs(const TracPointers& tracs, int32_t count, unsigned function_number) {
  const Run left = CheckTrac(tracs.left, count, function_number);
  if (!left) return {};
  if (!tracs.stereo) return {left.first, nullptr};
  const Run right = CheckTrac(tracs.right, count, function_number);
  if (!right) return {};
  return {left.first, right.first};
}

}  // namespace ondul::wav
