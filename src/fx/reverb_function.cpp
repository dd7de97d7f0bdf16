// WavReverb: taps read from a stem of delays and a stem of amplitudes.
#include "fx/reverb.h"
#include "rexx/frame.h"
#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "trac/check_trac.h"
#include "rexx/stem.h"
#include "trac/sample.h"

namespace ondul::fn {

unsigned WavReverb(const Args& args, Result& result) {
  constexpr unsigned kFn = 19;
  if (args.count() != 4) return Refuse(kFn, 1);
  int32_t p = 0, n = 0;
  if (!ReadPointerAndLength(args, kFn, &p, &n)) return kRefused;
  StemCursor delays, amplitudes;
  int32_t delay_count = 0, amplitude_count = 0;
  if (!ReadStemCount(args, 2, kFn, &delays, &delay_count)) return kRefused;
  if (!ReadStemCount(args, 3, kFn, &amplitudes, &amplitude_count)) return kRefused;
  // Delays and amplitudes are paired by index, so the two stems must be equally long.
  if (delay_count != amplitude_count) return Refuse(kFn, 21);
  // The count indexes the fixed array taps below, so it is checked before the loop fills it.
  if (!CheckStemCount(delay_count, kFn)) return kRefused;
  const Run run = CheckTrac(p, n, kFn);
  if (!run) return kRefused;

  fx::Tap taps[kStemMaxValues];
  bool delays_valid = true;
  for (int32_t i = 1; i <= delay_count; ++i) {
    float amplitude = 0, delay = 0;
    // The amplitude is read before the delay of the same index, which decides which bad element is
    // met first.
    if (!ReadStemElement(&amplitudes, i, kFn, &amplitude)) return kRefused;
    if (!ReadStemElement(&delays, i, kFn, &delay)) return kRefused;
    // Stem elements count from 1 and taps from 0. The delay is truncated before its range check,
    // so 2.9 becomes 2 and -0.5 passes as 0.
    taps[i - 1] = {TruncToInt32(delay), amplitude};
    // Every element is read before a delay is refused.
    if (taps[i - 1].delay < 0 || taps[i - 1].delay > n) delays_valid = false;
  }
  // The samples are still untouched here, so a refused call leaves the run as it was.
  if (!delays_valid) return Refuse(kFn, 18);
  fx::ApplyReverb(run.samples(n), {taps, static_cast<std::size_t>(delay_count)});
  return AnswerZero(result);
}

}  // namespace ondul::fn
