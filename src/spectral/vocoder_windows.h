// The vocoder's frame windows and the moves between frames and transforms.
#pragma once

#include <cstddef>

namespace ondul::spectral {

// Fills the analysis window a and the synthesis window s (nw values each) for
// frames taken interpolation samples apart: a Hamming window scaled so that a
// sums to 2, and s divided by the sum of its squares at 0, interpolation,
// 2 interpolation, ... so that the windows overlap-add to a steady level.
void BuildFrameWindows(double* a, double* s, std::size_t nw, std::size_t interpolation);

// out (n values) = 0, then out[(offset + i) mod n] += in[i] w[i] for i < nw.
void WindowIntoFrame(const double* in, const double* w, std::size_t nw, double* out, std::size_t n,
                     long long offset);

// out[i] += in[(offset + i) mod n] w[i] for i < nw.
void AccumulateFrame(const double* in, std::size_t n, const double* w, double* out, std::size_t nw,
                     long long offset);

}  // namespace ondul::spectral
