// Tone oscillators: a sine and an exponential test sweep, at 44100 Hz.
//
// Both write their run from phase 0 and then a zero-crossing tail that ends
// the tone where the sine changes sign. The tail may run past the requested
// run, up to half a period; block is all the memory from the run's first
// sample to the end of its trac, and the tail stops there. Both add to
// wrapped the samples they stored wrapped, tail included: a value outside
// the 16-bit range once truncated (the sine of amplitude 1 with its random
// term reaches 32768).
#pragma once

#include <cstdint>
#include <span>

#include "edit/next_random.h"

namespace ondul::edit {

// n samples of amplitude x 32767 x sin(phase), the phase accumulated and never
// reduced, then the tail. With random, every sample adds r1 - r2 of two draws
// (unscaled, so that sums past full scale wrap). Needs 1 <= n <= block size.
// Returns the number of samples written, tail included.
std::size_t SineTone(std::span<int16_t> block, int32_t n, double frequency, double amplitude,
                     Random* random, int64_t& wrapped);

// amplitude x 32000 x sin(phase) while the frequency rises from 20 Hz by the
// factor 1 + 7/n per sample, until it passes 20480 Hz or n samples are
// written; then the tail. Needs 1 <= n <= block size. Returns the number of
// samples written.
std::size_t TestSweep(std::span<int16_t> block, int32_t n, double amplitude, int64_t& wrapped);

}  // namespace ondul::edit
