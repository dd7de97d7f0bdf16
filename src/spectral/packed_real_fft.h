// The vocoder's own transform: an in-place radix-2 FFT of 2N real values held
// as N interleaved complex values, with no tables and no allocation (every
// stage derives its twiddles by a trigonometric recurrence).
//
// Forward layout: x[0] the DC value, x[1] the value of bin N (both real), and
// x[2k], x[2k+1] bin k for 0 < k < N as the conjugate of the ordinary DFT
// divided by 2N, in natural order. The inverse undoes the forward to within
// rounding. Both use the short constants kPiShort and kTwoPiShort
// (trac/sample.h), not full-precision pi.
#pragma once

#include <cstddef>

namespace ondul::spectral {

// The twiddle recurrence of one stage: w starts at 1 and is multiplied by
// e^(i theta) through wpr = -2 sin^2(theta/2) and wpi = sin(theta).
struct TwiddleStep {
  double wpr, wpi;
  explicit TwiddleStep(double theta);
  void Advance(double& wr, double& wi) const {
    const double old_wr = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + old_wr * wpi + wi;
  }
};

// Bit-reversal permutation of the nd/2 complex values of x (nd doubles).
void ReorderBitReversed(double* x, std::size_t nd);

// In-place complex FFT of nc interleaved complex values; the forward result
// is scaled by 1/(2 nc), the inverse by 2.
void ComplexFft(double* x, std::size_t nc, bool forward);

// In-place packed real FFT of 2n values (n complex values, n a power of two).
void PackedRealFft(double* x, std::size_t n, bool forward);

}  // namespace ondul::spectral
