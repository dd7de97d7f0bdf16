// WavEco, WavAvg, WavDyn and WavConv.
#include "fx/echo.h"
#include "fx/level.h"
#include "fx/product.h"
#include "rexx/frame.h"
#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "trac/check_trac.h"

namespace ondul::fn {

// The delay is measured against n, so n is read and tested first. The trac is checked last, once
// the numbers are known to be usable.
unsigned WavEco(const Args& args, Result& result) {
  constexpr unsigned kFn = 21;
  if (args.count() != 4) return Refuse(kFn, 1);
  int32_t p = 0;
  if (!ReadPointerArg(args, 0, kFn, &p)) return kRefused;
  // A negative length passes here: no delay lies between 1 and it, so the
  // delay check below refuses it before any sample is touched.
  const int32_t n = ReadWhole(args.text(1));
  if (n == 0) return Refuse(kFn, 8);
  const int32_t delay = ReadWhole(args.text(2));
  if (delay < 1 || delay > n) return Refuse(kFn, 18);
  const double amplitude = ReadReal(args.text(3));
  // A negative factor flips the sign of every other repeat, and one beyond 1 in magnitude makes
  // the repeats grow.
  if (!InRange(amplitude, -9.0, 9.0)) return Refuse(kFn, 12);
  const Run run = CheckTrac(p, n, kFn);
  if (!run) return kRefused;
  // With delay 2 and amplitude 0.5, the samples 1000 2000 0 0 0 0 become 1000 2000 500 1000 250
  // 500. A delay equal to n changes nothing.
  fx::ApplyEcho(run.samples(n), static_cast<std::size_t>(delay), amplitude);
  return AnswerZero(result);
}

unsigned WavAvg(const Args& args, Result& result) {
  constexpr unsigned kFn = 28;
  if (!args.count_in(2, 3)) return Refuse(kFn, 1);
  int32_t p = 0, n = 0;
  if (!ReadPointerArg(args, 0, kFn, &p)) return kRefused;
  // Here 2 is the error code for a bad length, not a minimum; most functions report 8.
  if (!ReadLengthArg(args, 1, kFn, 2, &n)) return kRefused;
  const Run run = CheckTrac(p, n, kFn);
  if (!run) return kRefused;
  const auto span = run.samples(n);
  const fx::Means means = fx::MeasureMeans(span);
  // The means are taken before the shift, so the answer describes the samples as they were. A mean
  // of 0.25 with target 0 gives -8191.75, so -8191 is added to each sample. The target has no
  // range check: an offset beyond 32 bits shifts nothing.
  if (args.given(2))
    fx::ShiftSamples(span, fx::OffsetToTarget(means.signed_mean, ReadReal(args.text(2))));
  result.format("%f %f", means.signed_mean, means.magnitude_mean);
  return kAccepted;
}

unsigned WavDyn(const Args& args, Result& result) {
  constexpr unsigned kFn = 27;
  if (args.count() != 3) return Refuse(kFn, 1);
  int32_t p = 0, n = 0;
  if (!ReadPointerAndLength(args, kFn, &p, &n)) return kRefused;
  // The trac is checked before the factor is read, so a call with both wrong is refused for the
  // trac.
  const Run run = CheckTrac(p, n, kFn);
  if (!run) return kRefused;
  // Compared in single precision: 0.01 itself lies just below 0.01.
  const float dynamics = ReadSingle(args.text(2));
  if (!InRange(dynamics, 0.01, 9.0)) return Refuse(kFn, 2);
  // A factor of 1 gives each half-wave a gain of 1, apart from rounding.
  fx::ApplyDynamics(run.samples(n), dynamics);
  return AnswerZero(result);
}

unsigned WavConv(const Args& args, Result& result) {
  constexpr unsigned kFn = 30;
  if (args.count() != 3) return Refuse(kFn, 1);
  int32_t p = 0, q = 0, n = 0;
  if (!ReadPointerArg(args, 0, kFn, &p)) return kRefused;
  if (!ReadPointerArg(args, 1, kFn, &q)) return kRefused;
  if (!ReadLengthArg(args, 2, kFn, 8, &n)) return kRefused;
  const Run first = CheckTrac(p, n, kFn);
  if (!first) return kRefused;
  // Both runs must hold n samples before the first store, because the product overwrites the first
  // run.
  const Run second = CheckTrac(q, n, kFn);
  if (!second) return kRefused;
  // Two samples of 16384 give 8192. Two of -32768 give 32769, which wraps to -32767.
  fx::MultiplySpans(first.first, second.first, static_cast<std::size_t>(n));
  return AnswerZero(result);
}

}  // namespace ondul::fn
