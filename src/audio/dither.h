// Reduction of computed sample values to 16 bits.
#pragma once

#include <cstdint>
#include <span>

namespace ondul::audio {

// The generator of the dither noise: a 32-bit xorshift. Every import starts
// from the same seed, so that an import is reproducible; the family's
// NextRandom is left alone, as its sequence belongs to the generators.
struct DitherState {
  static constexpr uint32_t kSeed = 0x9e3779b9u;
  uint32_t state = kSeed;
};

enum class Rounding { kDither, kNearest };

// Values in units of one 16-bit step (full scale 32768) to samples: with
// kDither, triangular (TPDF) noise of up to one step either way is added
// first; then each value is rounded to the nearest whole number and clipped
// to -32768..32767. The error of a sample is under 1.5 steps with dither and
// at most half a step without (values inside the range). in and out have
// the same length. Answers how many samples were clipped: their value (with
// the dither) rounded to nearest lies outside -32768..32767, or is NaN.
int64_t ReduceTo16(std::span<const float> in, std::span<int16_t> out, Rounding rounding,
                   DitherState& dither);

}  // namespace ondul::audio
