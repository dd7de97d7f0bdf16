#include "fx/graph_eq_filter.h"

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fx/fft_plans.h"
#include "fx/graph_eq_direct.h"
#include "core/sample.h"
#include "core/threads.h"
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
  buffers_.reset();
  buffers_memory_.reset();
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
  taps_memory_ = WorkArray<unsigned char>(kAlignment + bins * sizeof(fftw_complex));
  bool have = static_cast<bool>(taps_memory_);
  if (have) taps_spectrum_ = Carver(taps_memory_.get()).Take(0);
  const std::size_t thread_bytes = Aligned(size_ * sizeof(double)) +
                                   Aligned(bins * sizeof(fftw_complex)) +
                                   Aligned(size_ * sizeof(int16_t));
  // Buffers for as many threads as the memory allows: half as many at each
  // refusal.
  for (unsigned t = threads < 1 ? 1 : threads; have; t /= 2) {
    buffers_ = WorkArray<Buffers>(t);
    buffers_memory_ = WorkArray<unsigned char>(kAlignment + t * thread_bytes);
    if (buffers_ && buffers_memory_) {
      threads_ = t;
      break;
    }
    buffers_.reset();
    buffers_memory_.reset();
    have = t > 1;
  }
  if (have) {
    Carver carve(buffers_memory_.get());
    for (unsigned t = 0; t < threads_; ++t) {
      Buffers& part = buffers_.get()[t];
      part.buffer = static_cast<double*>(carve.Take(size_ * sizeof(double)));
      part.spectrum = carve.Take(bins * sizeof(fftw_complex));
      part.inputs = static_cast<int16_t*>(carve.Take(size_ * sizeof(int16_t)));
      part.recomputed = 0;
      part.wrapped = 0;
    }
    // The process's plans of this size, made on the first thread's arrays if
    // there are none yet; every thread's arrays have the alignment they need.
    Buffers& first = buffers_.get()[0];
    if (const RealPlans* plans = PlansOfSize(size_, first.buffer, first.spectrum)) {
      forward_ = plans->forward;
      inverse_ = plans->inverse;
    }
  }
  if (!have || forward_ == nullptr || inverse_ == nullptr) {
    Release();
    return false;
  }

  // The taps' spectrum, and what the error bound needs to know of it.
  double* buffer = buffers_.get()[0].buffer;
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

double FftFir::ConvolveBlock(Buffers& part, std::size_t count) {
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

void FftFir::FilterPart(Buffers& part, int16_t* x, const int16_t* below, std::size_t start,
                        std::size_t end) {
  const std::size_t history = h_.size() - 1;
  for (std::size_t e = end; e > start;) {
    const std::size_t s = e - start > block_ ? e - block_ : start;
    // The inputs of outputs s to e − 1: those below the part's start from
    // the copy made before any part began (zeros before the span), the rest
    // from the span itself, which this part has not yet stored into below e.
    const std::size_t from_below = s - start < history ? history - (s - start) : 0;
    if (below != nullptr)
      std::memcpy(part.inputs, below + (history - from_below), from_below * sizeof(int16_t));
    else
      std::memset(part.inputs, 0, from_below * sizeof(int16_t));
    std::memcpy(part.inputs + from_below, x + (s + from_below - history),
                (e - s + history - from_below) * sizeof(int16_t));
    const double bound = ConvolveBlock(part, e - s);
    // Both ends of every output's interval truncated (outputs lie within
    // 2^30, see Suits); where they differ, a boundary lies between.
    // The outputs counted as wrapped are those of the values stored: a
    // recomputed one replaces its first count.
    const double* y = part.buffer + history;
    int16_t* out = x + s;
    int32_t differ = 0;
    int64_t wrapped = 0;
    for (std::size_t r = 0; r < e - s; ++r) {
      const int32_t low = static_cast<int32_t>(y[r] - bound);
      const int32_t high = static_cast<int32_t>(y[r] + bound);
      out[r] = WrapToSample(low);
      wrapped += Outside16(low);
      differ |= low ^ high;
    }
    if (differ != 0)
      for (std::size_t r = 0; r < e - s; ++r) {
        const int32_t low = static_cast<int32_t>(y[r] - bound);
        if (low == static_cast<int32_t>(y[r] + bound)) continue;
        // The history before the span's start is held as zeros, so the sum
        // runs over all L taps: the extra terms are exact zeros, which leave
        // it as it is.
        wrapped -= Outside16(low);
        out[r] = ToSample(DirectOutput(h_, part.inputs, history + r), wrapped);
        ++part.recomputed;
      }
    part.wrapped += wrapped;
    e = s;
  }
}

namespace {

// Blocks in each part of a span of the given number of blocks, for FFTs
// of size m.
std::size_t BlocksPerPart(std::size_t blocks, std::size_t m, double part_work) {
  const double block_work = static_cast<double>(m) * std::log2(static_cast<double>(m));
  const std::size_t least = static_cast<std::size_t>(std::ceil(part_work / block_work));
  const std::size_t per_part = (blocks + FftFir::kParts - 1) / FftFir::kParts;
  return per_part > least ? per_part : (least < 1 ? 1 : least);
}

}  // namespace

std::size_t FftFir::Parts(std::size_t n, std::size_t taps, double part_work) {
  const std::size_t m = FftSize(taps), block = m - taps + 1;
  const std::size_t blocks = (n + block - 1) / block;
  const std::size_t per_part = BlocksPerPart(blocks, m, part_work);
  return blocks == 0 ? 1 : (blocks + per_part - 1) / per_part;
}

std::size_t FftFir::Apply(std::span<int16_t> x, int64_t& wrapped) {
  const std::size_t n = x.size(), history = h_.size() - 1;
  std::size_t parts = threads_ > 1 ? Parts(n, h_.size(), part_work_) : 1;
  // Part j ends j·part samples below the span's end.
  const std::size_t part = BlocksPerPart((n + block_ - 1) / block_, size_, part_work_) * block_;
  // The history below each part's start, before any part stores a sample.
  WorkArray<int16_t> below;
  if (parts > 1) below = WorkArray<int16_t>(parts * history);
  if (!below) parts = 1;
  for (std::size_t j = 0; j + 1 < parts; ++j) {
    const std::size_t start = n - (j + 1) * part;
    for (std::size_t k = 0; k < history; ++k) {
      const std::size_t back = history - k;
      below.get()[j * history + k] = start >= back ? x[start - back] : 0;
    }
  }
  for (unsigned t = 0; t < threads_; ++t) {
    buffers_.get()[t].recomputed = 0;
    buffers_.get()[t].wrapped = 0;
  }
  threads::Team team(parts < threads_ ? static_cast<unsigned>(parts) : threads_);
  team.Run(parts, [&](std::size_t j, unsigned thread) {
    const std::size_t end = n - j * part;
    const bool lowest = j + 1 == parts;
    FilterPart(buffers_.get()[thread], x.data(), lowest ? nullptr : below.get() + j * history,
               lowest ? 0 : end - part, end);
  });
  std::size_t recomputed = 0;
  for (unsigned t = 0; t < threads_; ++t) {
    recomputed += buffers_.get()[t].recomputed;
    wrapped += buffers_.get()[t].wrapped;
  }
  return recomputed;
}

void FftFir::Values(std::span<const int16_t> x, std::span<double> y, std::span<double> bound) {
  const std::size_t history = h_.size() - 1;
  Buffers& part = buffers_.get()[0];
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
  // As many threads as the call may use, and no more than there are parts.
  const std::size_t parts = FftFir::Parts(n, h.size());
  unsigned threads = parts > 1 ? threads::Count() : 1;
  if (threads > parts) threads = static_cast<unsigned>(parts);
  return fir_.Prepare(h, threads);
}

std::size_t GraphEqFilter::Apply(std::span<int16_t> x, int64_t& wrapped) {
  if (fast_) return fir_.Apply(x, wrapped);
  wrapped += FilterDirect(x, h_);
  return x.size();
}

}  // namespace ondul::fx
