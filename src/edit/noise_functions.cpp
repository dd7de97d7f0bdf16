// WavWhiteNoiseOsc and WavPinkNoiseOsc.
#include <span>

#include "edit/noise.h"
#include "rexx/frame.h"
#include "trac/check_trac.h"

namespace ondul::fn {
namespace {

// pointer, length, amplitude; a refused call takes no draw.
unsigned GenerateNoise(const Args& args, Result& result, unsigned fn,
                       void (*generate)(std::span<int16_t>, double, edit::Random&)) {
  int32_t p = 0;
  int32_t n = 0;
  double amplitude = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  if (!ReadRealArg(args, 2, fn, kUnitAmplitude, &amplitude)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  generate(run.samples(n), amplitude, edit::SharedRandom());
  return AnswerZero(result);
}

}  // namespace

unsigned WavWhiteNoiseOsc(const Args& args, Result& result, unsigned fn) {
  return GenerateNoise(args, result, fn, edit::WhiteNoise);
}

unsigned WavPinkNoiseOsc(const Args& args, Result& result, unsigned fn) {
  return GenerateNoise(args, result, fn, edit::PinkNoise);
}

}  // namespace ondul::fn
