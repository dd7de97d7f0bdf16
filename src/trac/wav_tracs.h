// The one or two tracs of a WAV call, from SamplePointers to samples.
#pragma once

#include <cstdint>

#include "trac/wav_block.h"

namespace ondul::wav {

// The SamplePointers of one call: the left (or only) trac, and for stereo
// the right one.
struct TracPointers {
  bool stereo = false;
  int32_t left = 0;
  int32_t right = 0;
};

// Checks the left trac, then a stereo call's right trac, for count samples
// each. No left sample when a check refused (and reported).
FrameTargets CheckTracs(const TracPointers& tracs, int32_t count, unsigned function_number);

}  // namespace ondul::wav
