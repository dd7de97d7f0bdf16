#include "spectral/spectral_gate.h"

namespace ondul::spectral {

bool SpectralGate(const int16_t* source, int16_t* destination, int64_t n, double threshold,
                  PhaseMemories& memories) {
  return GateReference(source, destination, n, threshold, memories);
}

}  // namespace ondul::spectral
