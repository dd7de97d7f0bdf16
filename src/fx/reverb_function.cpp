// WavReverb: taps read from a stem of delays and a stem of amplitudes.
#include "fx/reverb.h"
#include "frame/frame.h"
#include "rexx/stem.h"
#include "frame/check_trac.h"
#include "core/sample.h"

namespace ondul {

// Pairs element i of the two stems into one tap and hands the run to ApplyReverb last, so a call
// refused by any check here has not reached the effect.
unsigned fn::WavReverb(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0, n = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  StemCursor delays, amplitudes;
  int32_t delay_count = 0, amplitude_count = 0;
  if (!ReadStemCount(args, 2, fn, &delays, &delay_count)) return kRefused;
  if (!ReadStemCount(args, 3, fn, &amplitudes, &amplitude_count)) return kRefused;
  if (delay_count != amplitude_count) return Refuse(fn, ErrorCode::kStemSizesDiffer);
  if (!CheckStemCount(delay_count, fn)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;

  fx::Tap taps[kStemMaxValues];
  // The flag lets the loop finish: with delay 1 negative and element 2 unreadable, the call is
  // refused for the read, not with kInvalidDelay.
  bool delays_valid = true;
  for (int32_t i = 1; i <= delay_count; ++i) {
    float amplitude = 0, delay = 0;
    if (!ReadStemElement(&amplitudes, i, fn, &amplitude)) return kRefused;
    if (!ReadStemElement(&delays, i, fn, &delay)) return kRefused;
    // Stem elements count from 1, taps from 0. The range test below sees the converted integer,
    // and both 0 and n pass.
    taps[i - 1] = {TruncToInt32(delay), amplitude};
    // Every element is read before a delay is refused.
    if (taps[i - 1].delay < 0 || taps[i - 1].delay > n) delays_valid = false;
  }
  if (!delays_valid) return Refuse(fn, ErrorCode::kInvalidDelay);
  SetOverflows(fx::ApplyReverb(run.samples(n), {taps, static_cast<std::size_t>(delay_count)}));
  return AnswerZero(result);
}

}  // namespace ondul
