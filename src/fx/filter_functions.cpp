// WavFilterBand, WavFilterHigh and WavFilterLow.
#include "fx/filters.h"
#include "frame/frame.h"
#include "frame/check_trac.h"

namespace ondul {
namespace {

// Frequencies and amplitudes are read in single precision.
constexpr double kHighestFrequency = 22050.0;
constexpr RealRange kFrequency{1.0, kHighestFrequency, ErrorCode::kInvalidCentralFrequency};

using Section = int64_t (*)(std::span<int16_t>, double, double);

// The high- and low-pass frames are the same but for the section.
unsigned FirstOrderFilter(const Args& args, Result& result, unsigned fn, Section section) {
  // Below 0 the section is subtracted from a raised dry signal: -0.5 stores 1.5 * dry - 0.5 *
  // filtered, so loud samples can wrap and be counted.
  constexpr RealRange kAmplitude{-1.0, 1.0, ErrorCode::kInvalidAmplitudeOpenUnit};
  int32_t p = 0, n = 0;
  float limit = 0, amplitude = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  if (!ReadRealArg(args, 2, fn, kFrequency, &limit)) return kRefused;
  if (!ReadRealArg(args, 3, fn, kAmplitude, &amplitude)) return kRefused;
  // Checked after every argument is read, so a bad amplitude is reported ahead of a run too long
  // for its trac.
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  SetOverflows(section(run.samples(n), limit, amplitude));
  return AnswerZero(result);
}

}  // namespace

unsigned fn::WavFilterBand(const Args& args, Result& result, unsigned fn) {
  constexpr RealRange kAmplitude{0.0, 1.0, ErrorCode::kInvalidAmplitudeOpenUnit};
  int32_t p = 0, n = 0;
  float centre = 0, width = 0, amplitude = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  // Read before the width, whose upper limit it is: with a centre of 440, a width of 500 is
  // refused with kInvalidBandWidth.
  if (!ReadRealArg(args, 2, fn, kFrequency, &centre)) return kRefused;
  // No wider than the centre frequency.
  if (!ReadRealArg(args, 3, fn, {1.0, centre, ErrorCode::kInvalidBandWidth}, &width))
    return kRefused;
  if (!ReadRealArg(args, 4, fn, kAmplitude, &amplitude)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  // The resonator's two past outputs start at 0 on every call, so filtering a stretch in two calls
  // can differ from one call after the join.
  SetOverflows(fx::FilterBand(run.samples(n), fx::DesignResonator(centre, width), amplitude));
  return AnswerZero(result);
}

unsigned fn::WavFilterHigh(const Args& args, Result& result, unsigned fn) {
  return FirstOrderFilter(args, result, fn, fx::FilterHigh);
}

// With an amplitude of 0 FilterLow returns before storing anything, and the count for WavOverflows
// still becomes 0.
unsigned fn::WavFilterLow(const Args& args, Result& result, unsigned fn) {
  return FirstOrderFilter(args, result, fn, fx::FilterLow);
}

}  // namespace ondul
