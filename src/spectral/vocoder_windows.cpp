/*
 * Builds a matched pair of windows and applies them while moving samples into and out of a
 * circular transform buffer. Both moves reduce the offset the same way, so giving them the same
 * one undoes the rotation on the way out.
 */
#include "spectral/vocoder_windows.h"

#include <cmath>

#include "core/sample.h"

namespace ondul::spectral {
namespace {

// The remainder takes the sign of offset, so a negative one is lifted into range: -1 with n = 8
// gives -1, then 7.
std::size_t Wrap(long long offset, std::size_t n) {
  const long long m = static_cast<long long>(n);
  long long r = offset % m;
  if (r < 0) r += m;
  return static_cast<std::size_t>(r);
}

}  // namespace

void BuildFrameWindows(double* a, double* s, std::size_t nw, std::size_t interpolation) {
  double sum = 0.0;
  for (std::size_t i = 0; i < nw; ++i) {
    // Dividing by nw - 1 puts the low ends, about 0.08, on the first and last values; nw must be
    // at least 2.
    const double w =
        0.54 - 0.46 * std::cos(kTwoPiShort * static_cast<double>(i) / static_cast<double>(nw - 1));
    a[i] = s[i] = w;
    sum += w;
  }
  const double norm = 2.0 / sum;
  for (std::size_t i = 0; i < nw; ++i) {
    a[i] *= norm;
    s[i] *= norm;
  }
  double squares = 0.0;
  // Uses s as already scaled above, so the order of the loops matters. For nw = 4096 and
  // interpolation = 2048 it adds the squares at 0 and 2048; an interpolation of 0 would never end.
  for (std::size_t j = 0; j < nw; j += interpolation) squares += s[j] * s[j];
  for (std::size_t i = 0; i < nw; ++i) s[i] /= squares;
}

void WindowIntoFrame(const double* in, const double* w, std::size_t nw, double* out, std::size_t n,
                     long long offset) {
  for (std::size_t i = 0; i < n; ++i) out[i] = 0.0;
  std::size_t k = Wrap(offset, n);
  for (std::size_t i = 0; i < nw; ++i) {
    out[k] += in[i] * w[i];
    // When nw is larger than n, the index comes round again and later samples add onto earlier
    // ones.
    if (++k == n) k = 0;
  }
}

void AccumulateFrame(const double* in, std::size_t n, const double* w, double* out, std::size_t nw,
                     long long offset) {
  std::size_t k = Wrap(offset, n);
  for (std::size_t i = 0; i < nw; ++i) {
    // Adds to what out holds, so a caller wanting this frame alone clears it first.
    out[i] += in[k] * w[i];
    if (++k == n) k = 0;
  }
}

}  // namespace ondul::spectral
