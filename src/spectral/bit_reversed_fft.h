// The vocoder's packed real FFT of 4096 points, fast and bit for bit equal to
// PackedRealFft: the same butterflies on the same values with the twiddles
// of the same recurrence, in the same order for every value, but with no
// reordering pass. The forward transform takes natural order and leaves bin
// k in complex slot SlotOfBin(k); the inverse takes that order and gives
// natural order back. Slot 0 holds bins 0 and 2048, as in the packed layout.
//
// The scaling of the complex transform (1/4096 forward, 2 inverse) is left
// to the caller, who folds it into the windows: powers of two commute with
// every step exactly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ondul::spectral {

inline constexpr std::size_t kFastBins = 2048;  // complex values
inline constexpr std::size_t kFastStages = 11;  // log2 of kFastBins

// The array is padded with two complex values after every 32: slots whose
// addresses would lie a multiple of 4 KiB apart, as the bit-reversed order
// puts neighbouring bins, then fall into different sets of the L1 cache.
// Two rather than one keep every pair of slots on 32 bytes, so that no
// 256-bit access straddles two cache lines.
inline constexpr std::size_t kFastRun = 32;
inline constexpr std::size_t kFastPad = 2;
inline constexpr std::size_t kFastLength =
    2 * (kFastBins + kFastPad * kFastBins / kFastRun);  // doubles
// The first double of complex slot q.
constexpr std::size_t SlotOffset(std::size_t q) { return 2 * (q + kFastPad * (q / kFastRun)); }

struct FastFftTables {
  // Stage s (butterflies 2^s apart in the reordered array) uses 2^s twiddles
  // from index 2^s - 1: in bit-reversed order for the forward direction,
  // natural order for the inverse. Interleaved (re, im).
  alignas(64) double forward_stage[2 * (kFastBins - 1)];
  alignas(64) double inverse_stage[2 * (kFastBins - 1)];
  // The packing step's twiddles, for i = 0 to 1024.
  alignas(64) double forward_pack[2 * (kFastBins / 2 + 1)];
  alignas(64) double inverse_pack[2 * (kFastBins / 2 + 1)];
  // The same twiddles for the AVX2 packing step, by quad k (0 to 511; 0 is
  // unused), as vectors (re, re, re', re') and (im, im, im', im'): forward,
  // the last stage's twiddles of the slot pairs of bins k and 1024 - k, then
  // the packing twiddles of k and 1024 - k; inverse, the packing twiddles.
  alignas(64) double forward_quad[16 * (kFastBins / 4)];
  alignas(64) double inverse_quad[8 * (kFastBins / 4)];
  // inverse_stage for the AVX2 passes, each two twiddles of stages 1 to 10
  // as the vectors (re, re, re', re') and (im, im, im', im'): stage s from
  // 4 (2^s - 2).
  alignas(64) double inverse_spread[4 * (kFastBins - 2)];
  uint16_t slot_of_bin[kFastBins];
  uint16_t offset_of_bin[kFastBins];  // SlotOffset(slot_of_bin[k])
};

void BuildFastFftTables(FastFftTables& tables);

inline std::size_t SlotOfBin(const FastFftTables& tables, std::size_t bin) {
  return tables.slot_of_bin[bin];
}

// x: kFastLength doubles, laid out by SlotOffset; real sample m of the
// forward input and of the inverse output is at SlotOffset(m / 2) + m % 2.
// The vector code runs on the active SIMD path (core/simd.h).

void ForwardBitReversed(double* x, const FastFftTables& tables);
void InverseBitReversed(double* x, const FastFftTables& tables);

// The same as writing 0.0 + in[m] window[m] into real sample m of x (m from
// 0 to 4095) and then ForwardBitReversed, in one pass less.
void ForwardWindowed(const double* in, const double* window, double* x,
                     const FastFftTables& tables);

}  // namespace ondul::spectral
