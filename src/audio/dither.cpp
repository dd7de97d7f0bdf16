#include "audio/dither.h"

#include <cmath>

namespace ondul::audio {
namespace {

inline uint32_t Next(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// Values beyond the range clip (a float file may hold them); NaN is silence.
// Adds 1 to clipped where the value rounded to nearest (halves to even, as
// lrint) lies outside the range, and for NaN.
inline int16_t Clip(float v, int64_t& clipped) {
  if (v >= 32767.0f) {
    clipped += v >= 32767.5f;
    return 32767;
  }
  if (v > -32768.0f) return static_cast<int16_t>(std::lrint(v));
  clipped += !(v >= -32768.5f);
  return v == v ? int16_t{-32768} : int16_t{0};
}

}  // namespace

int64_t ReduceTo16(std::span<const float> in, std::span<int16_t> out, Rounding rounding,
                   DitherState& dither) {
  const std::size_t n = in.size() < out.size() ? in.size() : out.size();
  int64_t clipped = 0;
  if (rounding == Rounding::kNearest) {
    for (std::size_t i = 0; i < n; ++i) out[i] = Clip(in[i], clipped);
    return clipped;
  }
  // The two halves of one draw are two independent uniform values; their
  // difference is triangular on (-1, 1) steps.
  constexpr float kStep = 1.0f / 65536.0f;
  uint32_t s = dither.state;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t r = Next(s);
    const float d = (static_cast<float>(r >> 16) - static_cast<float>(r & 0xffffu)) * kStep;
    out[i] = Clip(in[i] + d, clipped);
  }
  dither.state = s;
  return clipped;
}

}  // namespace ondul::audio
