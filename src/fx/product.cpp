#include "fx/product.h"

#include <cstddef>

#include "core/sample.h"
#include "core/simd.h"

namespace ondul::fx {

int64_t MultiplySpansPlain(int16_t* first, const int16_t* second, std::size_t n) {
  int64_t wrapped = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The product p is a whole number, so p/32767 is never closer to a whole
    // number than 1/32767, far beyond the rounding of a double quotient:
    // truncating the double quotient and dividing whole numbers agree.
    const int32_t p = int32_t{first[i]} * second[i];
    wrapped += Outside16(p / kFullScaleInt);
    first[i] = WrapToSample(p / kFullScaleInt);
  }
  return wrapped;
}

namespace {

// Products a vector of pairs at a time (as many as two vectors of doubles
// hold samples, so that each step stores whole 16-byte or 32-byte blocks),
// in whole numbers. For 0 <= p <= 2^30, p / 32767 is (p + (p >> 15) + 1)
// >> 15 but at p = 2^30 - 1 (checked over the whole range), which no two
// samples multiply to (their magnitudes are at most 32768); a negative p is
// divided as -p, the quotient negated. Quotients outside the 16-bit range
// (32769 and 32768, of -32768 times -32768 and -32767) are counted in the
// lanes, from the wrapping narrowing against a saturating one, in the steps
// that have a quotient of 32767 or more; the others store the saturating
// one, which is theirs and as fast.
struct Products {
  template <class Isa>
  static constexpr std::size_t kPairs = 4 * Isa::kDoubles;

  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(int16_t* first, const int16_t* second, std::size_t n) {
    constexpr std::size_t kLanes = 2 * Isa::kDoubles;  // a vector of 32-bit lanes
    using I32 = simd::Vector<int32_t, kLanes>;
    using U32 = simd::Vector<uint32_t, kLanes>;
    simd::KeptCounter<simd::Vector<int16_t, 2 * kLanes>> wrapped;
    std::size_t i = 0;
    for (; i + kPairs<Isa> <= n; i += kPairs<Isa>) {
      I32 quotient[2];
      for (std::size_t h = 0; h < 2; ++h) {
        const I32 a = simd::LoadWide16<Isa>(first + i + kLanes * h);
        const I32 b = simd::LoadWide16<Isa>(second + i + kLanes * h);
        const I32 p = a * b;
        const U32 m = (U32)simd::AbsInt(p);
        quotient[h] = simd::SignOf((I32)((m + (m >> 15) + 1) >> 15), p);
      }
      // Clipped, the quotients are the samples but where they are 32768 or
      // 32769, which clip to 32767: a step with a 32767 takes the wrapping
      // narrowing, counting the quotients it wraps (none lies beyond 32769,
      // where the comparison would miss one).
      const auto clipped = simd::Saturate16<Isa>(quotient[0], quotient[1]);
      if (!simd::AnyBit<Isa>(clipped == INT16_MAX)) {
        simd::Store(first + i, clipped);
        continue;
      }
      simd::Vector<int16_t, 2 * kLanes> kept;
      simd::Store(first + i, simd::Narrow16<Isa>(quotient[0], quotient[1], &kept));
      wrapped.Add(kept);
    }
    return wrapped.Wrapped() + MultiplySpansPlain(first + i, second + i, n - i);
  }
};

}  // namespace

int64_t MultiplySpans(int16_t* first, const int16_t* second, std::size_t n) {
  // A vector step's pairs are read before their products are stored: the
  // same as one at a time unless the second span starts less than a step
  // before the first, where it reads products stored just before.
  constexpr std::size_t kMostPairs = 16;  // of any path's step
  static_assert(Products::kPairs<simd::Baseline> <= kMostPairs);
#if defined(ONDUL_SIMD_AVX2)
  static_assert(Products::kPairs<simd::Avx2> <= kMostPairs);
#endif
  const auto offset = reinterpret_cast<uintptr_t>(first) - reinterpret_cast<uintptr_t>(second);
  if (offset > 0 && offset < 2 * kMostPairs) return MultiplySpansPlain(first, second, n);
  return simd::Pick<Products>(MultiplySpansPlain)(first, second, n);
}

}  // namespace ondul::fx
