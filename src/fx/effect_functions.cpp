// WavEco, WavAvg, WavDyn and WavConv.
#include "fx/echo.h"
#include "fx/level.h"
#include "fx/product.h"
#include "frame/frame.h"
#include "frame/check_trac.h"

namespace ondul {

unsigned fn::WavEco(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  // A negative length passes here: no delay lies between 1 and it, so the
  // delay check below refuses it before any sample is touched.
  const int32_t n = ReadWhole(args.text(1));
  if (n == 0) return Refuse(fn, ErrorCode::kInvalidSampleCount);
  const int32_t delay = ReadWhole(args.text(2));
  if (delay < 1 || delay > n) return Refuse(fn, ErrorCode::kInvalidDelay);
  double amplitude = 0;
  if (!ReadRealArg(args, 3, fn, kGainNine, &amplitude)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  SetOverflows(fx::ApplyEcho(run.samples(n), static_cast<std::size_t>(delay), amplitude));
  return AnswerZero(result);
}

unsigned fn::WavAvg(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0, n = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  if (!ReadLengthArg(args, 1, fn, ErrorCode::kInvalidValue, &n)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  const auto span = run.samples(n);
  const fx::Means means = fx::MeasureMeans(span);
  // Only the shift to a target stores samples; the measure alone leaves the
  // count of WavOverflows as it was.
  if (args.given(2))
    SetOverflows(
        fx::ShiftSamples(span, fx::OffsetToTarget(means.signed_mean, ReadReal(args.text(2)))));
  result.format("%f %f", means.signed_mean, means.magnitude_mean);
  return kAccepted;
}

unsigned fn::WavDyn(const Args& args, Result& result, unsigned fn) {
  // Compared in single precision: 0.01 itself lies just below 0.01.
  constexpr RealRange kDynamics{0.01, 9.0, ErrorCode::kInvalidValue};
  int32_t p = 0, n = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  float dynamics = 0;
  if (!ReadRealArg(args, 2, fn, kDynamics, &dynamics)) return kRefused;
  SetOverflows(fx::ApplyDynamics(run.samples(n), dynamics));
  return AnswerZero(result);
}

unsigned fn::WavConv(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0, q = 0, n = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  if (!ReadPointerArg(args, 1, fn, &q)) return kRefused;
  if (!ReadLengthArg(args, 2, fn, ErrorCode::kInvalidSampleCount, &n)) return kRefused;
  const Run first = CheckTrac(p, n, fn);
  if (!first) return kRefused;
  const Run second = CheckTrac(q, n, fn);
  if (!second) return kRefused;
  SetOverflows(fx::MultiplySpans(first.first, second.first, static_cast<std::size_t>(n)));
  return AnswerZero(result);
}

}  // namespace ondul
