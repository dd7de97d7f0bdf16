#include "fx/graph_eq_filter.h"

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "fx/fft_plans.h"
#include "fx/graph_eq_direct.h"
#include "core/sample.h"
#include "core/work_memory.h"

namespace ondul::fx {
namespace {

constexpr double kUnitRoundoff = 0x1p-53;
// The bound is taken this many times over: it then also covers the
// rounding of the bound itself and of the comparisons made with it.
constexpr double kMargin = 2.0;
// Spans whose direct form costs at most this many multiply-adds are
// filtered in direct form: planning would cost more than it saves.
constexpr double kDirectWork = 1 << 20;
// Outputs must stay far inside the 32-bit range of the conversion.
constexpr double kLargestOutput = 0x1p30;

// Every array the transforms see starts on this boundary, as FFTW's own
// allocator would place it: the plans are made for that alignment and run
// on every part's arrays.
constexpr std::size_t kAlignment = 64;

std::size_t Aligned(std::size_t bytes) {
  return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

// Carves arrays out of one block of work memory: each call gives the next
// aligned piece of the given size.
class Carver {
 public:
  explicit Carver(void* block) : next_(Aligned(reinterpret_cast<std::uintptr_t>(block))) {}
  void* Take(std::size_t bytes) {
    void* piece = reinterpret_cast<void*>(next_);
    next_ += Aligned(bytes);
    return piece;
  }

 private:
  std::uintptr_t next_;
};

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
  forward_ = inverse_ = nullptr;
  for (Part& part : parts_) part = Part{};
  taps_memory_.reset();
  taps_spectrum_ = nullptr;
  threads_ = 0;
}

bool FftFir::Prepare(std::span<const double> h, unsigned threads) {
  Release();
  h_ = h;
  const std::size_t length = h.size();
  size_ = FftSize(length);
  block_ = size_ - length + 1;
  const std::size_t bins = size_ / 2 + 1;
  threads_ = threads < 1 ? 1 : (threads > kMaxThreads ? kMaxThreads : threads);
  taps_memory_ = WorkArray<unsigned char>(kAlignment + bins * sizeof(fftw_complex));
  bool have = static_cast<bool>(taps_memory_);
  if (have) taps_spectrum_ = Carver(taps_memory_.get()).Take(0);
  const std::size_t part_bytes = kAlignment + Aligned(size_ * sizeof(double)) +
                                 Aligned(bins * sizeof(fftw_complex)) +
                                 Aligned(size_ * sizeof(int16_t)) + length * sizeof(int16_t);
  for (unsigned t = 0; t < threads_ && have; ++t) {
    Part& part = parts_[t];
    part.memory = WorkArray<unsigned char>(part_bytes);
    have = static_cast<bool>(part.memory);
    if (!have) break;
    Carver carve(part.memory.get());
    part.buffer = static_cast<double*>(carve.Take(size_ * sizeof(double)));
    part.spectrum = carve.Take(bins * sizeof(fftw_complex));
    part.inputs = static_cast<int16_t*>(carve.Take(size_ * sizeof(int16_t)));
    part.below = static_cast<int16_t*>(carve.Take(length * sizeof(int16_t)));
  }
  if (have) {
    // The process's plans of this size, made on the first part's arrays if
    // there are none yet; every part's arrays have the alignment they need.
    if (const RealPlans* plans = PlansOfSize(size_, parts_[0].buffer, parts_[0].spectrum)) {
      forward_ = plans->forward;
      inverse_ = plans->inverse;
    }
  }
  if (!have || forward_ == nullptr || inverse_ == nullptr) {
    Release();
    return false;
  }

  // The taps' spectrum, and what the error bound needs to know of it.
  double* buffer = parts_[0].buffer;
  double sum_abs = 0, sum_squares = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    const double t = i < length ? h[i] : 0.0;
    buffer[i] = t;
    sum_abs += std::fabs(t);
    sum_squares += t * t;
  }
  fftw_complex* H = Complex(taps_spectrum_);
  fftw_execute_dft_r2c(Plan(forward_), buffer, H);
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

double FftFir::ConvolveBlock(Part& part, std::size_t count) {
  const std::size_t filled = h_.size() - 1 + count;
  // Squares of samples are whole numbers below 2^31 and there are at most
  // 2^21 of them: every partial sum is exact in double, in any order, so
  // four lanes may share the work.
  double squares[4] = {0, 0, 0, 0};
  int peak = 0;
  std::size_t j = 0;
  for (; j + 4 <= filled; j += 4)
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const int v = part.inputs[j + lane];
      const double d = v;
      part.buffer[j + lane] = d;
      squares[lane] += d * d;
      const int magnitude = v < 0 ? -v : v;
      peak = magnitude > peak ? magnitude : peak;
    }
  for (; j < filled; ++j) {
    const int v = part.inputs[j];
    part.buffer[j] = v;
    squares[0] += static_cast<double>(v) * v;
    peak = std::abs(v) > peak ? std::abs(v) : peak;
  }
  for (; j < size_; ++j) part.buffer[j] = 0;
  const double sum_squares = (squares[0] + squares[1]) + (squares[2] + squares[3]);

  fftw_complex* X = Complex(part.spectrum);
  fftw_execute_dft_r2c(Plan(forward_), part.buffer, X);
  const fftw_complex* H = Complex(taps_spectrum_);
  const std::size_t bins = size_ / 2 + 1;
  for (std::size_t k = 0; k < bins; ++k) {
    const double re = X[k][0] * H[k][0] - X[k][1] * H[k][1];
    const double im = X[k][0] * H[k][1] + X[k][1] * H[k][0];
    X[k][0] = re;
    X[k][1] = im;
  }
  fftw_execute_dft_c2r(Plan(inverse_), X, part.buffer);
  return fft_per_norm_ * std::sqrt(sum_squares) + direct_per_peak_ * peak;
}

void FftFir::FilterPart(Part& part, int16_t* x, std::size_t start, std::size_t end) {
  const std::size_t history = h_.size() - 1;
  for (std::size_t e = end; e > start;) {
    const std::size_t s = e - start > block_ ? e - block_ : start;
    // The inputs of outputs s to e − 1: those below the part's start from
    // the copy made before any part began, the rest from the span itself,
    // which this part has not yet stored into below e.
    const std::size_t from_below = s - start < history ? history - (s - start) : 0;
    std::memcpy(part.inputs, part.below + (history - from_below), from_below * sizeof(int16_t));
    std::memcpy(part.inputs + from_below, x + (s + from_below - history),
                (e - s + history - from_below) * sizeof(int16_t));
    const double bound = ConvolveBlock(part, e - s);
    // Both ends of every output's interval truncated (outputs lie within
    // 2^30, see Suits); where they differ, a boundary lies between.
    const double* y = part.buffer + history;
    int16_t* out = x + s;
    int32_t differ = 0;
    for (std::size_t r = 0; r < e - s; ++r) {
      const int32_t low = static_cast<int32_t>(y[r] - bound);
      const int32_t high = static_cast<int32_t>(y[r] + bound);
      out[r] = WrapToSample(low);
      differ |= low ^ high;
    }
    if (differ != 0)
      for (std::size_t r = 0; r < e - s; ++r) {
        if (static_cast<int32_t>(y[r] - bound) == static_cast<int32_t>(y[r] + bound)) continue;
        // The history before the span's start is held as zeros, so the sum
        // runs over all L taps: the extra terms are exact zeros, which leave
        // it as it is.
        out[r] = ToSample(DirectOutput(h_, part.inputs, history + r));
        ++part.recomputed;
      }
    e = s;
  }
}

std::size_t FftFir::Apply(std::span<int16_t> x) {
  const std::size_t n = x.size(), history = h_.size() - 1;
  // At least one block a part.
  std::size_t count = n / block_;
  count = count < 1 ? 1 : (count > threads_ ? threads_ : count);
  std::size_t starts[kMaxThreads + 1];
  for (std::size_t t = 0; t <= count; ++t) starts[t] = n * t / count;
  for (std::size_t t = 0; t < count; ++t) {
    // Part t's history below its start, before any part stores a sample.
    for (std::size_t k = 0; k < history; ++k) {
      const std::size_t back = history - k;
      parts_[t].below[k] = starts[t] >= back ? x[starts[t] - back] : 0;
    }
    parts_[t].recomputed = 0;
  }
  std::thread threads[kMaxThreads];
  for (std::size_t t = 1; t < count; ++t) {
    try {
      threads[t] = std::thread(&FftFir::FilterPart, this, std::ref(parts_[t]), x.data(), starts[t],
                               starts[t + 1]);
    } catch (...) {  // no thread to be had: this part is filtered here
      FilterPart(parts_[t], x.data(), starts[t], starts[t + 1]);
    }
  }
  FilterPart(parts_[0], x.data(), starts[0], starts[1]);
  std::size_t recomputed = parts_[0].recomputed;
  for (std::size_t t = 1; t < count; ++t) {
    if (threads[t].joinable()) threads[t].join();
    recomputed += parts_[t].recomputed;
  }
  return recomputed;
}

void FftFir::Values(std::span<const int16_t> x, std::span<double> y, std::span<double> bound) {
  const std::size_t history = h_.size() - 1;
  Part& part = parts_[0];
  for (std::size_t s = 0; s < x.size(); s += block_) {
    const std::size_t e = s + block_ < x.size() ? s + block_ : x.size();
    for (std::size_t j = 0; j < e - s + history; ++j)
      part.inputs[j] = s + j >= history ? x[s + j - history] : 0;
    const double b = ConvolveBlock(part, e - s);
    for (std::size_t q = s; q < e; ++q) {
      y[q] = part.buffer[history + q - s];
      bound[q] = b;
    }
  }
}

bool GraphEqFilter::Prepare(std::span<const double> h, std::size_t n) {
  h_ = h;
  fast_ = FftFir::Suits(h) && static_cast<double>(n) * static_cast<double>(h.size()) > kDirectWork;
  if (!fast_) return true;
  // As many parts as the processor has cores, up to the limit, and two
  // blocks a part at least.
  const std::size_t block = FftFir::FftSize(h.size()) - h.size() + 1;
  const unsigned cores = std::thread::hardware_concurrency();
  std::size_t parts = n / (2 * block);
  if (parts > cores) parts = cores;
  return fir_.Prepare(h, parts < 1 ? 1 : static_cast<unsigned>(parts));
}

std::size_t GraphEqFilter::Apply(std::span<int16_t> x) {
  if (fast_) return fir_.Apply(x);
  FilterDirect(x, h_);
  return x.size();
}

}  // namespace ondul::fx
