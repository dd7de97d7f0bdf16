// WavMute and WavRevert: pointer and length, then the run edited in place.
// Neither can wrap a sample: both count 0 for WavOverflows.
#include "edit/checked_run.h"
#include "edit/mute_revert.h"

namespace ondul {

unsigned fn::WavMute(const Args& args, Result& result, unsigned fn) {
  return edit::OverCheckedRun<false>(args, result, fn, [](const Run& run, int32_t n, double) {
    edit::MuteSamples(run.samples(n));
    return int64_t{0};
  });
}

unsigned fn::WavRevert(const Args& args, Result& result, unsigned fn) {
  return edit::OverCheckedRun<false>(args, result, fn, [](const Run& run, int32_t n, double) {
    edit::ReverseSamples(run.samples(n));
    return int64_t{0};
  });
}

}  // namespace ondul
