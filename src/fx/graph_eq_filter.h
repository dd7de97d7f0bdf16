// Filtering a span with the equaliser's taps, fast and exact: FFT
// convolution (overlap-save, FFTW, double precision) whose every output is
// the one the direct form (fx/graph_eq_direct.h) gives.
//
// Each block's outputs carry a bound on how far the FFT's value can lie from
// the direct form's: the FFT's rounding (an L2 bound over the block's input)
// plus the direct sum's own (γ_L·Σ|h|·max|x|). An output whose interval of
// that half-width holds no truncation boundary truncates to the same whole
// number either way; any other is recomputed in direct form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/work_memory.h"

namespace ondul::fx {

class FftFir {
 public:
  // A span is cut into at most this many parts, whatever the number of
  // threads: whole blocks counted from the span's end, which the threads
  // take in turn. A part has at least kPartWork of M·log2 M for its blocks
  // (about 0.3 ms here): a shorter one costs a thread more than it saves.
  static constexpr std::size_t kParts = 64;
  static constexpr double kPartWork = 1 << 20;

  FftFir() = default;
  ~FftFir();
  FftFir(const FftFir&) = delete;
  FftFir& operator=(const FftFir&) = delete;

  // Whether taps can be filtered this way: all finite, and small enough
  // that no output can come near the 32-bit range of the conversion.
  static bool Suits(std::span<const double> h);

  // FFT size for a filter of length taps: the smallest power of two at
  // least 4 times the length.
  static std::size_t FftSize(std::size_t taps);

  // The parts a span of n samples is cut into, for a filter of the given
  // number of taps, parts of at least the given work.
  static std::size_t Parts(std::size_t n, std::size_t taps, double part_work = kPartWork);

  // Takes the buffers of a block for each of up to threads threads (as
  // many as the memory allows, at least one) for the taps h, which must
  // outlive this object and Suit, and the transforms' plans (fx/fft_plans.h:
  // made by the first call of each size, kept for the process). False when
  // memory cannot be had for one thread, the room for the planner included
  // (nothing is kept then). Nothing throws.
  bool Prepare(std::span<const double> h, unsigned threads = 1);

  // Filters the span in place. Each part goes from its end back, block by
  // block; a block copies its inputs before it stores its outputs, and the
  // inputs that a part needs from below its start are copied before any
  // part begins, so no input is overwritten before it is read (where the
  // memory for those copies cannot be had, the span is one part). Every
  // block boundary lies a whole number of blocks from the span's end, as in
  // one part: the outputs recomputed are the same on any number of threads.
  // Answers how many outputs were recomputed in direct form, and adds to
  // wrapped how many were stored wrapped, as FilterDirect counts them.
  std::size_t Apply(std::span<int16_t> x, int64_t& wrapped);

  // The threads Apply may use: those Prepare had buffers for.
  unsigned threads() const { return threads_; }

  // Parts of less work than kPartWork, down to one block: for tests, which
  // cut short spans into many parts.
  void SetPartWork(double work) { part_work_ = work; }

  // The FFT values of the outputs and the bound of each, without converting
  // or storing anything (for tests of the bound).
  void Values(std::span<const int16_t> x, std::span<double> y, std::span<double> bound);

 private:
  // One thread's buffers: FFT input and output, spectrum, and the block's
  // inputs (history first); and the outputs it recomputed and stored wrapped.
  struct Buffers {
    double* buffer;
    void* spectrum;
    int16_t* inputs;
    std::size_t recomputed;
    int64_t wrapped;
  };

  // Convolves part.inputs (the history, then count more) into part.buffer;
  // answers the bound that holds for each of the count outputs.
  double ConvolveBlock(Buffers& part, std::size_t count);
  // Filters [start, end) of x from its end back with part's buffers; below
  // holds the history before start.
  void FilterPart(Buffers& part, int16_t* x, const int16_t* below, std::size_t start,
                  std::size_t end);
  void Release();

  std::span<const double> h_;
  std::size_t size_ = 0;   // FFT size M
  std::size_t block_ = 0;  // outputs per block: M − L + 1
  WorkArray<unsigned char> buffers_memory_;  // one block holds every thread's
  WorkArray<Buffers> buffers_;               // one for each thread
  unsigned threads_ = 0;
  double part_work_ = kPartWork;
  WorkArray<unsigned char> taps_memory_;
  void* taps_spectrum_ = nullptr;
  void* forward_ = nullptr;  // the process's plans (fx/fft_plans.h), not owned
  void* inverse_ = nullptr;
  double fft_per_norm_ = 0;     // FFT error per unit of the block's L2 norm
  double direct_per_peak_ = 0;  // direct-form error per unit of the block's peak
};

// The filtering step of the equaliser for a span of n samples: the FFT path
// where it pays and the taps suit it, the direct form otherwise.
class GraphEqFilter {
 public:
  // False when the FFT path's memory cannot be had. Nothing throws.
  bool Prepare(std::span<const double> h, std::size_t n);
  // Outputs computed in direct form; those stored wrapped are added to wrapped.
  std::size_t Apply(std::span<int16_t> x, int64_t& wrapped);
  bool fast() const { return fast_; }

 private:
  std::span<const double> h_;
  bool fast_ = false;
  FftFir fir_;
};

}  // namespace ondul::fx
