#include "fx/graph_eq_filter.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>

#include "fx/graph_eq_direct.h"
#include "trac/sample.h"

namespace ondul::fx {
namespace {

// FFTW's planner is not safe to call from two threads at once; executing
// distinct plans is.
std::mutex planner_mutex;

constexpr double kUnitRoundoff = 0x1p-53;
// The bound is taken this many times over: it then also covers the
// rounding of the bound itself and of the comparisons made with it.
constexpr double kMargin = 2.0;
// Spans whose direct form costs at most this many multiply-adds are
// filtered in direct form: planning would cost more than it saves.
constexpr double kDirectWork = 1 << 20;
// Outputs must stay far inside the 32-bit range of the conversion.
constexpr double kLargestOutput = 0x1p30;

fftw_complex* Complex(void* p) { return static_cast<fftw_complex*>(p); }
fftw_plan Plan(void* p) { return static_cast<fftw_plan>(p); }

}  // namespace

FftFir::~FftFir() { Release(); }

bool FftFir::Suits(std::span<const double> h) {
  double sum = 0;
  for (double t : h) {
    if (!std::isfinite(t)) return false;
    sum += std::fabs(t);
  }
  return sum * 32768 < kLargestOutput;
}

std::size_t FftFir::FftSize(std::size_t taps) {
  std::size_t m = 1;
  while (m < 4 * taps) m *= 2;
  return m;
}

void FftFir::Release() {
  if (forward_ != nullptr || inverse_ != nullptr) {
    std::lock_guard lock(planner_mutex);
    if (forward_ != nullptr) fftw_destroy_plan(Plan(forward_));
    if (inverse_ != nullptr) fftw_destroy_plan(Plan(inverse_));
  }
  fftw_free(buffer_);
  fftw_free(spectrum_);
  fftw_free(taps_spectrum_);
  forward_ = inverse_ = nullptr;
  buffer_ = nullptr;
  spectrum_ = taps_spectrum_ = nullptr;
}

bool FftFir::Prepare(std::span<const double> h) {
  Release();
  h_ = h;
  const std::size_t length = h.size();
  size_ = FftSize(length);
  block_ = size_ - length + 1;
  const std::size_t bins = size_ / 2 + 1;
  buffer_ = static_cast<double*>(fftw_malloc(size_ * sizeof(double)));
  spectrum_ = fftw_malloc(bins * sizeof(fftw_complex));
  taps_spectrum_ = fftw_malloc(bins * sizeof(fftw_complex));
  if (buffer_ == nullptr || spectrum_ == nullptr || taps_spectrum_ == nullptr) {
    Release();
    return false;
  }
  {
    std::lock_guard lock(planner_mutex);
    const int m = static_cast<int>(size_);
    forward_ = fftw_plan_dft_r2c_1d(m, buffer_, Complex(spectrum_), FFTW_ESTIMATE);
    inverse_ = fftw_plan_dft_c2r_1d(m, Complex(spectrum_), buffer_, FFTW_ESTIMATE);
  }
  if (forward_ == nullptr || inverse_ == nullptr) {
    Release();
    return false;
  }

  // The taps' spectrum, and what the error bound needs to know of it.
  double sum_abs = 0, sum_squares = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    const double t = i < length ? h[i] : 0.0;
    buffer_[i] = t;
    sum_abs += std::fabs(t);
    sum_squares += t * t;
  }
  fftw_execute_dft_r2c(Plan(forward_), buffer_, Complex(taps_spectrum_));
  fftw_complex* H = Complex(taps_spectrum_);
  double peak = 0;
  for (std::size_t k = 0; k < bins; ++k) peak = std::fmax(peak, std::hypot(H[k][0], H[k][1]));

  // Rounding of the convolution, as a multiple of the block's L2 norm: each
  // transform of size M errs by at most κ = 8u·log2 M of its output's L2 norm;
  // forward and inverse transforms, the product (≤ 3u) and the taps' own
  // spectrum (whose every value errs by at most κ·√M·‖h‖₂) add up to
  // ‖x‖₂·((2κ + 3u)·max|H| + κ·√M·‖h‖₂).
  const double u = kUnitRoundoff, m = static_cast<double>(size_);
  const double kappa = 8 * u * std::log2(m);
  const double spectrum_error = kappa * std::sqrt(m) * std::sqrt(sum_squares);
  fft_per_norm_ = kMargin * ((2 * kappa + 3 * u) * (peak + spectrum_error) + spectrum_error);
  // The direct form's own rounding: γ_L·Σ|h|·max|x|, and 4u of the largest
  // output for the subtraction and addition that make the interval.
  const double l = static_cast<double>(length);
  const double gamma = l * u / (1 - l * u);
  direct_per_peak_ = kMargin * (gamma + 4 * u) * sum_abs;

  // The inverse transform is unnormalised: the taps' spectrum takes the 1/M
  // (a power of two, so exactly).
  for (std::size_t k = 0; k < bins; ++k) {
    H[k][0] /= m;
    H[k][1] /= m;
  }
  return true;
}

double FftFir::ConvolveBlock(const int16_t* x, std::size_t s, std::size_t e) {
  const std::size_t history = h_.size() - 1;
  // Input of output s − history on, samples before the span being 0.
  const std::size_t lead = s < history ? history - s : 0;
  const std::size_t filled = e - s + history;
  int64_t sum_squares = 0;
  int peak = 0;
  std::size_t j = 0;
  for (; j < lead; ++j) buffer_[j] = 0;
  const int16_t* source = x + (s + lead - history);
  for (; j < filled; ++j) {
    const int v = *source++;
    buffer_[j] = v;
    sum_squares += v * v;
    const int magnitude = v < 0 ? -v : v;
    if (magnitude > peak) peak = magnitude;
  }
  for (; j < size_; ++j) buffer_[j] = 0;

  fftw_execute(Plan(forward_));
  fftw_complex* X = Complex(spectrum_);
  const fftw_complex* H = Complex(taps_spectrum_);
  const std::size_t bins = size_ / 2 + 1;
  for (std::size_t k = 0; k < bins; ++k) {
    const double re = X[k][0] * H[k][0] - X[k][1] * H[k][1];
    const double im = X[k][0] * H[k][1] + X[k][1] * H[k][0];
    X[k][0] = re;
    X[k][1] = im;
  }
  fftw_execute(Plan(inverse_));
  return fft_per_norm_ * std::sqrt(static_cast<double>(sum_squares)) + direct_per_peak_ * peak;
}

std::size_t FftFir::Apply(std::span<int16_t> x) {
  const std::size_t history = h_.size() - 1;
  std::size_t recomputed = 0;
  // Blocks from the end back. A block reads the inputs of its own outputs
  // and of the history before them; everything stored so far lies after it.
  // Within the block outputs are stored from the last back: the direct form
  // of output q reads inputs up to q only.
  for (std::size_t e = x.size(); e > 0;) {
    const std::size_t s = e > block_ ? e - block_ : 0;
    const double bound = ConvolveBlock(x.data(), s, e);
    for (std::size_t q = e; q-- > s;) {
      const double y = buffer_[history + q - s];
      const int64_t low = static_cast<int64_t>(y - bound);
      const int64_t high = static_cast<int64_t>(y + bound);
      if (low == high) {
        x[q] = WrapToSample(low);
      } else {
        x[q] = ToSample(DirectOutput(h_, x.data(), q));
        ++recomputed;
      }
    }
    e = s;
  }
  return recomputed;
}

void FftFir::Values(std::span<const int16_t> x, std::span<double> y, std::span<double> bound) {
  const std::size_t history = h_.size() - 1;
  for (std::size_t s = 0; s < x.size(); s += block_) {
    const std::size_t e = s + block_ < x.size() ? s + block_ : x.size();
    const double b = ConvolveBlock(x.data(), s, e);
    for (std::size_t q = s; q < e; ++q) {
      y[q] = buffer_[history + q - s];
      bound[q] = b;
    }
  }
}

bool GraphEqFilter::Prepare(std::span<const double> h, std::size_t n) {
  h_ = h;
  fast_ = FftFir::Suits(h) && static_cast<double>(n) * static_cast<double>(h.size()) > kDirectWork;
  return !fast_ || fir_.Prepare(h);
}

std::size_t GraphEqFilter::Apply(std::span<int16_t> x) {
  if (fast_) return fir_.Apply(x);
  FilterDirect(x, h_);
  return x.size();
}

}  // namespace ondul::fx
