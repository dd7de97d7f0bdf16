// The vocoder's state that outlives a call: the phase memories, zero when the
// library is loaded and never reset, so that each call continues from the
// phases the previous call left. Calls from several interpreter threads take
// turns on it through the lock.
#pragma once

#include <mutex>

#include "spectral/phase_vocoder.h"

namespace ondul::spectral {

struct VocoderState {
  std::mutex lock;
  PhaseMemories memories;
};

VocoderState& SharedVocoderState();

}  // namespace ondul::spectral
