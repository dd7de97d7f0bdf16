// Multi-tap reverb: the dry signal plus delayed, scaled copies of itself.
#pragma once

#include <cstdint>
#include <span>

namespace ondul::fx {

struct Tap {
  int32_t delay;     // 0 to the span's length
  // Any single-precision value (as stems give): its product with a sample
  // is then exact in double, so a fused multiply-add rounds as the plain
  // sum does.
  double amplitude;
};

// Processes the span in place from its last sample back to its first. Each
// sample takes the taps from the last of the list down to the first; a tap
// adds amplitude times the sample delay places earlier (passed over when
// that lies before the span) and the sum is converted at once. A tap of
// delay 1 or more thus reads the dry signal; one of delay 0 reads the sample
// as the taps before it have left it.
// Both answer how many samples were stored wrapped: those whose conversion
// after any of their taps gave a value outside the 16-bit range (outside 32
// bits or NaN, stored as 0, included), each counted once.
// Vectorised on the active SIMD path, chunks of outputs at a time, and a
// long span on several threads (threads::Count(); work memory of 2 MB at
// most, without which it stays on the calling thread), with the results of
// ApplyReverbPlain, the definition one output at a time.
int64_t ApplyReverb(std::span<int16_t> span, std::span<const Tap> taps);
int64_t ApplyReverbPlain(std::span<int16_t> span, std::span<const Tap> taps);

}  // namespace ondul::fx
