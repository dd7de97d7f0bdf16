// WavSinOsc and WavTestOsc.
#include <span>

#include "edit/edit_args.h"
#include "edit/tones.h"
#include "rexx/frame.h"
#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "trac/check_trac.h"

namespace ondul::fn {

// The check covers the requested run only; the tail uses what is left of
// the trac's block after it and stops at its end.
unsigned WavSinOsc(const Args& args, Result& result) {
  constexpr unsigned kFn = 11;
  if (!args.count_in(4, 5)) return Refuse(kFn, 1);
  int32_t p = 0;
  int32_t n = 0;
  double frequency = 0;
  double amplitude = 0;
  if (!ReadPointerAndLength(args, kFn, &p, &n)) return kRefused;
  if (!ReadRealArg(args, 2, kFn, 1.0, 22050.0, 10, &frequency)) return kRefused;
  if (!edit::ReadAmplitudeArg(args, 3, kFn, &amplitude)) return kRefused;
  const bool random = MatchesKeyword(args.text(4), "D");
  const Run run = CheckTrac(p, n, kFn);
  if (!run) return kRefused;
  edit::SineTone({run.first, run.room}, n, frequency, amplitude,
                 random ? &edit::SharedRandom() : nullptr);
  return AnswerZero(result);
}

unsigned WavTestOsc(const Args& args, Result& result) {
  constexpr unsigned kFn = 12;
  if (args.count() != 3) return Refuse(kFn, 1);
  int32_t p = 0;
  int32_t n = 0;
  double amplitude = 0;
  if (!ReadPointerAndLength(args, kFn, &p, &n)) return kRefused;
  if (!edit::ReadAmplitudeArg(args, 2, kFn, &amplitude)) return kRefused;
  const Run run = CheckTrac(p, n, kFn);
  if (!run) return kRefused;
  edit::TestSweep({run.first, run.room}, n, amplitude);
  return AnswerZero(result);
}

}  // namespace ondul::fn
