// WavWhiteNoiseOsc and WavPinkNoiseOsc: pointer, length and amplitude, then
// the run filled from the shared generator.
#include "edit/checked_run.h"
#include "edit/next_random.h"
#include "edit/noise.h"

namespace ondul {

unsigned fn::WavWhiteNoiseOsc(const Args& args, Result& result, unsigned fn) {
  return edit::OverCheckedRun<true>(args, result, fn, [](const Run& run, int32_t n, double a) {
    edit::SharedRandomLease lease;
    return edit::WhiteNoise(run.samples(n), a, lease.random());
  });
}

unsigned fn::WavPinkNoiseOsc(const Args& args, Result& result, unsigned fn) {
  return edit::OverCheckedRun<true>(args, result, fn, [](const Run& run, int32_t n, double a) {
    edit::SharedRandomLease lease;
    return edit::PinkNoise(run.samples(n), a, lease.random());
  });
}

}  // namespace ondul
