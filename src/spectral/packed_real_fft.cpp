// The plain transform, step for step: it is also the reference against which
// the vocoder's fast transform is checked bit for bit.
#include "spectral/packed_real_fft.h"

#include <cmath>
#include <utility>

#include "core/sample.h"

namespace ondul::spectral {

// wpr is cos(theta) - 1, taken through the half angle so that a small theta loses no digits to
// cancellation.
TwiddleStep::TwiddleStep(double theta)
    : wpr(-2.0 * std::pow(std::sin(0.5 * theta), 2.0)), wpi(std::sin(theta)) {}

void ReorderBitReversed(double* x, std::size_t nd) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < nd; i += 2) {
    if (j > i) {
      std::swap(x[i], x[j]);
      std::swap(x[i + 1], x[j + 1]);
    }
    // Adds one to j with the carry running from the top bit down: for nd = 8, j goes 0, 4, 2, 6
    // while i goes 0, 2, 4, 6.
    std::size_t m = nd / 2;
    while (m >= 2 && j >= m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
}

void ComplexFft(double* x, std::size_t nc, bool forward) {
  const std::size_t nd = 2 * nc;
  ReorderBitReversed(x, nd);
  for (std::size_t mmax = 2; mmax < nd; mmax *= 2) {
    const std::size_t step = 2 * mmax;
    const double m_real = static_cast<double>(mmax);
    const TwiddleStep twiddle(forward ? kTwoPiShort / m_real : kTwoPiShort / -m_real);
    double wr = 1.0, wi = 0.0;
    for (std::size_t m = 0; m < mmax; m += 2) {
      for (std::size_t i = m; i < nd; i += step) {
        const std::size_t j = i + mmax;
        const double tr = wr * x[j] - wi * x[j + 1];
        const double ti = wr * x[j + 1] + wi * x[j];
        // x[j] is written first because it needs the old x[i].
        x[j] = x[i] - tr;
        x[j + 1] = x[i + 1] - ti;
        x[i] = x[i] + tr;
        x[i + 1] = x[i + 1] + ti;
      }
      twiddle.Advance(wr, wi);
    }
  }
  // Unscaled, a round trip multiplies by nc; 1/(2 nc) times 2 cancels that.
  const double scale = forward ? 1.0 / static_cast<double>(nd) : 2.0;
  for (std::size_t i = 0; i < nd; ++i) x[i] *= scale;
}

// Forward, the half-length transform runs first and the loop then separates the bins of the real
// input, k and n - k together; the inverse merges them before transforming.
void PackedRealFft(double* x, std::size_t n, bool forward) {
  double theta = kPiShort / static_cast<double>(n);
  double c2, xr, xi;
  if (forward) {
    c2 = -0.5;
    ComplexFft(x, n, true);
    xr = x[0];
    xi = x[1];
  } else {
    c2 = 0.5;
    theta = -theta;
    xr = x[1];
    xi = 0.0;
    x[1] = 0.0;
  }
  const TwiddleStep twiddle(theta);
  double wr = 1.0, wi = 0.0;
  for (std::size_t i = 0; i <= n / 2; ++i) {
    const std::size_t i1 = 2 * i, i2 = i1 + 1, i3 = 2 * n - 2 * i, i4 = i3 + 1;
    // Bin N of i = 0 lies beyond the buffer: xr and xi stand in for it.
    double& x3 = i == 0 ? xr : x[i3];
    double& x4 = i == 0 ? xi : x[i4];
    // All four terms are taken before any write, since at i = n/2 both bins are the same element.
    // At i = 0 going forward, x[0] = 3 and x[1] = 1 give a DC value of 4 and a bin N of 2.
    const double h1r = 0.5 * (x[i1] + x3);
    const double h1i = 0.5 * (x[i2] - x4);
    const double h2r = -c2 * (x[i2] + x4);
    const double h2i = c2 * (x[i1] - x3);
    x[i1] = h1r + wr * h2r - wi * h2i;
    x[i2] = h1i + wr * h2i + wi * h2r;
    x3 = h1r - wr * h2r + wi * h2i;
    x4 = -h1i + wr * h2i + wi * h2r;
    twiddle.Advance(wr, wi);
  }
  if (forward)
    x[1] = xr;
  else
    ComplexFft(x, n, false);
}

}  // namespace ondul::spectral
