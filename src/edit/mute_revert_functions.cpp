// WavMute and WavRevert.
#include <span>

#include "edit/mute_revert.h"
#include "rexx/frame.h"
#include "trac/check_trac.h"

namespace ondul::fn {
namespace {

// pointer, length: checked, then edited in place.
unsigned EditRun(const Args& args, Result& result, unsigned fn, void (*edit)(std::span<int16_t>)) {
  int32_t p = 0;
  int32_t n = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  edit(run.samples(n));
  return AnswerZero(result);
}

}  // namespace

unsigned WavMute(const Args& args, Result& result, unsigned fn) {
  return EditRun(args, result, fn, edit::MuteSamples);
}

unsigned WavRevert(const Args& args, Result& result, unsigned fn) {
  return EditRun(args, result, fn, edit::ReverseSamples);
}

}  // namespace ondul::fn
