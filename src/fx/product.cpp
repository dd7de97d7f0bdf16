#include "fx/product.h"

#include <cstddef>

#include "core/avx2.h"
#include "core/sample.h"

namespace ondul::fx {

void MultiplySpansPlain(int16_t* first, const int16_t* second, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // The product p is a whole number, so p/32767 is never closer to a whole
    // number than 1/32767, far beyond the rounding of a double quotient:
    // truncating the double quotient and dividing whole numbers agree.
    const int32_t p = int32_t{first[i]} * second[i];
    first[i] = WrapToSample(p / kFullScaleInt);
  }
}

#if defined(ONDUL_HAS_AVX2)
namespace {

// Sixteen products at a time, in whole numbers. For 0 <= p <= 2^30, p / 32767
// is (p + (p >> 15) + 1) >> 15 but at p = 2^30 - 1 (checked over the whole
// range), which no two samples multiply to (their magnitudes are at most
// 32768); a negative p is divided as -p, the quotient negated.
ONDUL_AVX2 __m256i Quotients(__m256i a, __m256i b) {
  const __m256i p = _mm256_mullo_epi32(a, b);
  const __m256i m = _mm256_abs_epi32(p);
  const __m256i q = _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_add_epi32(m, _mm256_srli_epi32(m, 15)), _mm256_set1_epi32(1)), 15);
  return _mm256_sign_epi32(q, p);
}

ONDUL_AVX2 void MultiplySpansAvx2(int16_t* first, const int16_t* second, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i* a = reinterpret_cast<const __m128i*>(first + i);
    const __m128i* b = reinterpret_cast<const __m128i*>(second + i);
    const __m256i low = Quotients(_mm256_cvtepi16_epi32(_mm_loadu_si128(a)),
                                  _mm256_cvtepi16_epi32(_mm_loadu_si128(b)));
    const __m256i high = Quotients(_mm256_cvtepi16_epi32(_mm_loadu_si128(a + 1)),
                                   _mm256_cvtepi16_epi32(_mm_loadu_si128(b + 1)));
    StoreLow16(first + i, low, high);
  }
  MultiplySpansPlain(first + i, second + i, n - i);
}

}  // namespace
#endif

void MultiplySpans(int16_t* first, const int16_t* second, std::size_t n) {
#if defined(ONDUL_HAS_AVX2)
  // Sixteen pairs are read before their products are stored: the same as
  // one at a time unless the second span starts less than sixteen samples
  // before the first, where it reads products stored just before.
  const auto offset = reinterpret_cast<uintptr_t>(first) - reinterpret_cast<uintptr_t>(second);
  const bool reads_fresh_products = offset > 0 && offset < 2 * 16;
  if (HasAvx2() && !reads_fresh_products) return MultiplySpansAvx2(first, second, n);
#endif
  MultiplySpansPlain(first, second, n);
}

}  // namespace ondul::fx
