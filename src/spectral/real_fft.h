// Radix-2 FFT of real input, in place, with bit-reversed output.
//
// For n real samples (n a power of two, 2 or more) the transform leaves the
// bins 0 to n/2 - 1 of the forward DFT, each scaled by 2/n, as interleaved
// (re, im) pairs in bit-reversed order: bin k is at bit_reversed()[k] and the
// next position. Bin 0 holds the DC value (twice the mean) and 0; the bin n/2
// value is not kept. A cosine of amplitude A exactly on bin k reads (A, 0), a
// sine (0, -A).
//
// A plan owns its tables, in the library's work memory. Each analysis
// prepares its own plan, transforms with it and releases it in one scope, so
// that no two calls ever share or free each other's tables.
#pragma once

#include <cstdint>

#include "core/work_memory.h"

namespace ondul::spectral {

enum class FftPrepareStatus {
  kReady,
  kNoSineTable,    // the twiddle table could not be obtained
  kNoBitReversed,  // the position table could not be obtained
};

// The line to print when a table cannot be obtained; null for kReady.
const char* FftFailureLine(FftPrepareStatus status);

class RealFftPlan {
 public:
  RealFftPlan() = default;
  ~RealFftPlan() { FftRelease(); }
  RealFftPlan(const RealFftPlan&) = delete;
  RealFftPlan& operator=(const RealFftPlan&) = delete;

  // Builds the tables for n (a power of two, 2 or more): obtains the twiddle
  // table, then the position table, and fills the positions first. Tables of
  // an earlier preparation are released first. On a failure the plan is left
  // unprepared, with whatever was obtained given back.
  FftPrepareStatus FftPrepare(int32_t n);

  // Transforms buffer (n doubles, n as prepared) in place. Allocates nothing
  // and cannot fail.
  void FftTransform(double* buffer) const;

  // Gives the position table back, then the twiddle table; the plan is
  // unprepared (half length 0).
  void FftRelease();

  // n/2 while prepared, else 0.
  int32_t half_length() const { return half_length_; }
  // Position of the real part of bin k (0 <= k < n/2) after FftTransform; the
  // imaginary part is at the next position.
  const int32_t* bit_reversed() const { return bit_reversed_.get(); }
  // Pairs (-sin, -cos) of the twiddle angles 2*pi*i/n, pair g holding the
  // angle of index bitrev(g).
  const double* sine_table() const { return sine_table_.get(); }

 private:
  int32_t half_length_ = 0;
  WorkArray<double> sine_table_;     // 2 * half_length_ doubles
  WorkArray<int32_t> bit_reversed_;  // half_length_ positions
};

}  // namespace ondul::spectral
