#include "spectral/real_fft.h"

#include <cmath>

#include "core/sample.h"

namespace ondul::spectral {

const char* FftFailureLine(FftPrepareStatus status) {
  switch (status) {
    case FftPrepareStatus::kNoSineTable: return "Error allocating memory for Sine table.\n";
    case FftPrepareStatus::kNoBitReversed: return "Error allocating memory for BitReversed.\n";
    case FftPrepareStatus::kReady: break;
  }
  return nullptr;
}

FftPrepareStatus RealFftPlan::FftPrepare(int32_t n) {
  FftRelease();
  const int32_t p = n / 2;
  sine_table_ = WorkArray<double>(2 * static_cast<std::size_t>(p));
  if (!sine_table_) return FftPrepareStatus::kNoSineTable;
  bit_reversed_ = WorkArray<int32_t>(static_cast<std::size_t>(p));
  if (!bit_reversed_) {
    sine_table_.reset();
    return FftPrepareStatus::kNoBitReversed;
  }
  half_length_ = p;
  double* const sine = sine_table_.get();
  int32_t* const positions = bit_reversed_.get();

  // 2 * bitrev(i), built by pushing the bits of i in from the top.
  for (int32_t i = 0; i < p; ++i) {
    int32_t t = 0;
    for (int32_t mask = p / 2; mask > 0; mask >>= 1) t = (t >> 1) + ((i & mask) ? p : 0);
    positions[i] = t;
  }
  // Stored where each stage reads them in sequence, one pair per group.
  for (int32_t i = 0; i < p; ++i) {
    const double a = kTwoPi * i / (2 * p);
    sine[positions[i]] = -std::sin(a);
    sine[positions[i] + 1] = -std::cos(a);
  }
  return FftPrepareStatus::kReady;
}

void RealFftPlan::FftRelease() {
  bit_reversed_.reset();
  sine_table_.reset();
  half_length_ = 0;
}

void RealFftPlan::FftTransform(double* x) const {
  const int32_t p = half_length_;
  const double* w = sine_table_.get();
  const int32_t* br = bit_reversed_.get();

  // The complex transform of the p values x[2m] + i x[2m+1]; every butterfly
  // halves, so the result carries 1/p.
  for (int32_t span = p / 2; span > 0; span >>= 1) {
    const double* twiddle = w;
    for (int32_t a = 0, b = 2 * span; a < 2 * p; a = b, b = a + 2 * span, twiddle += 2) {
      const double ws = twiddle[0];
      const double wc = twiddle[1];
      for (const int32_t group_end = b; a < group_end; a += 2, b += 2) {
        const double pr = x[b] * wc + x[b + 1] * ws;
        const double qi = x[b] * ws - x[b + 1] * wc;
        x[b] = (x[a] + pr) * 0.5;
        x[a] = x[b] - pr;
        x[b + 1] = (x[a + 1] - qi) * 0.5;
        x[a + 1] = x[b + 1] + qi;
      }
    }
  }

  // Split the half-length transform into the spectrum of the real input,
  // bins j and p - j together.
  for (int32_t j = 1, k = p - 1; j <= k; ++j, --k) {
    const int32_t a = br[j];
    const int32_t b = br[k];
    const double ws = w[br[j]];
    const double wc = w[br[j] + 1];
    const double dr = x[a] - x[b];
    const double sr = dr + 2 * x[b];
    const double di = x[a + 1] - x[b + 1];
    const double si = di + 2 * x[b + 1];
    const double pr = ws * dr - wc * si;
    const double qi = wc * dr + ws * si;
    x[a] = (sr + pr) * 0.5;
    x[b] = x[a] - pr;
    x[a + 1] = (di + qi) * 0.5;
    x[b + 1] = x[a + 1] - di;
  }

  // DC is the sum of the two halves; the bin p value is dropped.
  x[0] = x[0] + x[1];
  x[1] = 0;
}

}  // namespace ondul::spectral
