// WavPeek, WavPoke, WavPeak, WavSeek and WavTest: single samples and probes.
#include <climits>

#include "edit/probes.h"
#include "rexx/frame.h"
#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "trac/check_trac.h"
#include "trac/sample.h"

namespace ondul::fn {
namespace {

constexpr double kFullScale = 32767.0;

// A fraction of full scale, -1 to 1, refused with ErrorCode 2.
bool ReadFractionArg(const Args& args, unsigned index, unsigned fn, double* out) {
  return ReadRealArg(args, index, fn, -1.0, 1.0, 2, out);
}

}  // namespace

// The addressed sample and the next must both be in the trac.
unsigned WavPeek(const Args& args, Result& result) {
  constexpr unsigned kFn = 22;
  if (args.count() != 1) return Refuse(kFn, 1);
  int32_t p = 0;
  if (!ReadPointerArg(args, 0, kFn, &p)) return kRefused;
  const Run run = CheckTrac(p, 2, kFn);
  if (!run) return kRefused;
  result.format("%i", int{run.first[0]});
  return kAccepted;
}

unsigned WavPoke(const Args& args, Result& result) {
  constexpr unsigned kFn = 23;
  if (args.count() != 2) return Refuse(kFn, 1);
  int32_t p = 0;
  double value = 0;
  if (!ReadPointerArg(args, 0, kFn, &p)) return kRefused;
  if (!ReadFractionArg(args, 1, kFn, &value)) return kRefused;
  const Run run = CheckTrac(p, 2, kFn);
  if (!run) return kRefused;
  run.first[0] = ToSample(kFullScale * value);
  return AnswerZero(result);
}

// The check covers two samples more than the run that is scanned.
unsigned WavPeak(const Args& args, Result& result) {
  constexpr unsigned kFn = 24;
  if (args.count() != 2) return Refuse(kFn, 1);
  int32_t p = 0;
  int32_t n = 0;
  if (!ReadPointerArg(args, 0, kFn, &p)) return kRefused;
  if (!ReadLengthArg(args, 1, kFn, 2, &n)) return kRefused;
  const int32_t checked = n > INT32_MAX - 2 ? INT32_MAX : n + 2;  // no trac is that long
  const Run run = CheckTrac(p, checked, kFn);
  if (!run) return kRefused;
  const int32_t largest = edit::LargestMagnitude(run.samples(n));
  result.format("%f", largest / kFullScale);
  return kAccepted;
}

// Answers the SamplePointer just after the first sample above the limit.
unsigned WavSeek(const Args& args, Result& result) {
  constexpr unsigned kFn = 25;
  if (args.count() != 3) return Refuse(kFn, 1);
  int32_t p = 0;
  int32_t n = 0;
  double limit = 0;
  if (!ReadPointerArg(args, 0, kFn, &p)) return kRefused;
  if (!ReadLengthArg(args, 1, kFn, 2, &n)) return kRefused;
  if (!ReadFractionArg(args, 2, kFn, &limit)) return kRefused;
  const Run run = CheckTrac(p, n, kFn);
  if (!run) return kRefused;
  const int32_t level = TruncToInt32(kFullScale * limit);
  const int32_t position =
      edit::PositionAfterFirstAbove(run.samples(n), level);
  // p + n stays within 32 bits: every trac ends well below the top of the space.
  result.format("%d", p + position);
  return kAccepted;
}

// A diagnostic entry: checks the pointer, answers zero; the second argument
// is counted but never read.
unsigned WavTest(const Args& args, Result& result) {
  constexpr unsigned kFn = 999;
  if (args.count() != 2) return Refuse(kFn, 1);
  int32_t p = 0;
  if (!ReadPointerArg(args, 0, kFn, &p)) return kRefused;
  if (!CheckTrac(p, 2, kFn)) return kRefused;
  result.format("%f", 0.0);
  return kAccepted;
}

}  // namespace ondul::fn
