// Noise generators drawing from the shared generator, one draw per sample.
#pragma once

#include <cstdint>
#include <span>

#include "edit/next_random.h"

namespace ondul::edit {

// Both answer how many samples they stored wrapped (a value outside the
// 16-bit range once truncated).

// Each draw (0..32767, not centred) times the amplitude.
int64_t WhiteNoise(std::span<int16_t> run, double amplitude, Random& random);

// Draws scaled by 0.25 x amplitude through Paul Kellet's refined pink filter,
// whose state starts at zero. The output is not rescaled: with a large
// amplitude its positive mean takes it past the 16-bit range, where it wraps.
int64_t PinkNoise(std::span<int16_t> run, double amplitude, Random& random);

}  // namespace ondul::edit
