// WavPeek, WavPoke, WavPeak, WavSeek and WavTest: single samples and probes.
#include <climits>

#include "edit/probes.h"
#include "frame/frame.h"
#include "frame/check_trac.h"
#include "core/sample.h"

namespace ondul {

// The addressed sample and the next must both be in the trac.
unsigned fn::WavPeek(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  const Run run = CheckTrac(p, 2, fn);
  if (!run) return kRefused;
  result.format("%i", int{run.first[0]});
  return kAccepted;
}

unsigned fn::WavPoke(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0;
  double value = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  if (!ReadRealArg(args, 1, fn, kFullScaleFraction, &value)) return kRefused;
  const Run run = CheckTrac(p, 2, fn);
  if (!run) return kRefused;
  int64_t wrapped = 0;
  run.first[0] = ToSample(kFullScale * value, wrapped);
  SetOverflows(wrapped);
  return AnswerZero(result);
}

// The check covers two samples more than the run that is scanned.
unsigned fn::WavPeak(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0;
  int32_t n = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  if (!ReadLengthArg(args, 1, fn, ErrorCode::kInvalidValue, &n)) return kRefused;
  const int32_t checked = n > INT32_MAX - 2 ? INT32_MAX : n + 2;  // no trac is that long
  const Run run = CheckTrac(p, checked, fn);
  if (!run) return kRefused;
  const int32_t largest = edit::LargestMagnitude(run.samples(n));
  result.format("%f", largest / kFullScale);
  return kAccepted;
}

// Answers the SamplePointer just after the first sample above the limit.
unsigned fn::WavSeek(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0;
  int32_t n = 0;
  double limit = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  if (!ReadLengthArg(args, 1, fn, ErrorCode::kInvalidValue, &n)) return kRefused;
  if (!ReadRealArg(args, 2, fn, kFullScaleFraction, &limit)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  const int32_t level = TruncToInt32(kFullScale * limit);
  const int32_t position = edit::PositionAfterFirstAbove(run.samples(n), level);
  // p + n stays within 32 bits: every trac ends well below the top of the space.
  result.format("%d", p + position);
  return kAccepted;
}

// A diagnostic entry: checks the pointer, answers zero; the second argument
// is counted but never read.
unsigned fn::WavTest(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  if (!CheckTrac(p, 2, fn)) return kRefused;
  result.format("%f", 0.0);
  return kAccepted;
}

}  // namespace ondul
