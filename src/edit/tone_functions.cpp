// WavSinOsc and WavTestOsc.
#include <optional>
#include <span>

#include "edit/checked_run.h"
#include "edit/next_random.h"
#include "edit/tones.h"
#include "frame/frame.h"
#include "frame/check_trac.h"

namespace ondul {

// The check covers the requested run only; the tail uses what is left of
// the trac's block after it and stops at its end.
unsigned fn::WavSinOsc(const Args& args, Result& result, unsigned fn) {
  constexpr RealRange kAudible{1.0, 22050.0, ErrorCode::kInvalidFrequency};
  int32_t p = 0;
  int32_t n = 0;
  double frequency = 0;
  double amplitude = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  if (!ReadRealArg(args, 2, fn, kAudible, &frequency)) return kRefused;
  if (!ReadRealArg(args, 3, fn, kUnitAmplitude, &amplitude)) return kRefused;
  const bool random = MatchesKeyword(args.text(4), "D");
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  std::optional<edit::SharedRandomLease> lease;
  int64_t wrapped = 0;
  edit::SineTone({run.first, run.room}, n, frequency, amplitude,
                 random ? &lease.emplace().random() : nullptr, wrapped);
  SetOverflows(wrapped);
  return AnswerZero(result);
}

unsigned fn::WavTestOsc(const Args& args, Result& result, unsigned fn) {
  return edit::OverCheckedRun<true>(args, result, fn, [](const Run& run, int32_t n, double a) {
    int64_t wrapped = 0;
    edit::TestSweep({run.first, run.room}, n, a, wrapped);
    return wrapped;
  });
}

}  // namespace ondul
