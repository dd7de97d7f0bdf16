// WavFilterBand, WavFilterHigh and WavFilterLow.
#include "fx/filters.h"
#include "rexx/frame.h"
#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "trac/check_trac.h"

namespace ondul::fn {
namespace {

// Half the 44100 Hz sample rate, the highest frequency the samples can represent.
constexpr double kHighestFrequency = 22050.0;

using Section = void (*)(std::span<int16_t>, double, double);

// The high- and low-pass frames are the same but for the section.
unsigned FirstOrderFilter(const Args& args, Result& result, unsigned fn, Section section) {
  // The function number is passed in so that refusals name the function the script called, not
  // this shared frame.
  if (args.count() != 4) return Refuse(fn, 1);
  int32_t p = 0, n = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  const float limit = ReadSingle(args.text(2));
  if (!InRange(limit, 1.0, kHighestFrequency)) return Refuse(fn, 9);
  const float amplitude = ReadSingle(args.text(3));
  // A negative amplitude subtracts the filtered value while the dry share grows past 1: at -1 the
  // blend is twice the dry sample minus the filtered one.
  if (!InRange(amplitude, -1.0, 1.0)) return Refuse(fn, 13);
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  section(run.samples(n), limit, amplitude);
  return AnswerZero(result);
}

}  // namespace

unsigned WavFilterBand(const Args& args, Result& result) {
  constexpr unsigned kFn = 16;
  if (args.count() != 5) return Refuse(kFn, 1);
  int32_t p = 0, n = 0;
  if (!ReadPointerAndLength(args, kFn, &p, &n)) return kRefused;
  const float centre = ReadSingle(args.text(2));
  if (!InRange(centre, 1.0, kHighestFrequency)) return Refuse(kFn, 9);
  const float width = ReadSingle(args.text(3));
  // The upper bound is the centre just read, so the centre has to pass its own check first. The
  // lower bound of 1 Hz keeps the pole radius below 1, so the resonator's ringing dies away.
  if (!InRange(width, 1.0, centre)) return Refuse(kFn, 11);
  const float amplitude = ReadSingle(args.text(4));
  if (!InRange(amplitude, 0.0, 1.0)) return Refuse(kFn, 13);
  const Run run = CheckTrac(p, n, kFn);
  if (!run) return kRefused;
  // The coefficients depend only on centre and width, so they are worked out once for the whole
  // run.
  fx::FilterBand(run.samples(n), fx::DesignResonator(centre, width), amplitude);
  return AnswerZero(result);
}

unsigned WavFilterHigh(const Args& args, Result& result) {
  // The section must match the Section signature; 17 and 18 differ only in the number reported and
  // the pass applied.
  return FirstOrderFilter(args, result, 17, fx::FilterHigh);
}

unsigned WavFilterLow(const Args& args, Result& result) {
  return FirstOrderFilter(args, result, 18, fx::FilterLow);
}

}  // namespace ondul::fn
