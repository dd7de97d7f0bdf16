#include "spectral/vocoder_state.h"

namespace ondul::spectral {

VocoderState& SharedVocoderState() {
  static VocoderState shared;  // zero from the library's load on
  return shared;
}

}  // namespace ondul::spectral
