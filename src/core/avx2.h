// The AVX2 paths of the sample kernels: the attribute that compiles one
// function for them, the run-time test that chooses them, and the loads and
// stores of samples that they share. The library itself is built for
// baseline x86-64; each kernel keeps a plain version beside its AVX2 one.
//
// AVX2 without FMA is the target wherever the plain version rounds a product
// before adding it: the compiler contracts a multiply and an add into one
// fused operation wherever FMA is enabled, and that rounds once instead of
// twice. FMA is enabled only where the product is exact (the reverb).
#pragma once

#include <cstdint>

#include "core/sample.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define ONDUL_HAS_AVX2 1
#define ONDUL_AVX2 __attribute__((target("avx2")))
#define ONDUL_AVX2_FMA __attribute__((target("avx2,fma")))
#endif

namespace ondul {

// Whether this processor has AVX2 and FMA.
inline bool HasAvx2() {
#if defined(ONDUL_HAS_AVX2)
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
#else
  return false;
#endif
}

#if defined(ONDUL_HAS_AVX2)

// Four samples as doubles.
ONDUL_AVX2 inline __m256d LoadSamples4(const int16_t* p) {
  return _mm256_cvtepi32_pd(
      _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// Eight whole numbers stored as the low 16 bits of each: wrap-around, no
// clipping.
ONDUL_AVX2 inline void StoreLow16(int16_t* p, __m128i low, __m128i high) {
  const __m128i mask = _mm_set1_epi32(0xFFFF);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                   _mm_packus_epi32(_mm_and_si128(low, mask), _mm_and_si128(high, mask)));
}

// Sixteen whole numbers (two vectors of eight) stored the same way.
ONDUL_AVX2 inline void StoreLow16(int16_t* p, __m256i low, __m256i high) {
  const __m256i mask = _mm256_set1_epi32(0xFFFF);
  // packus works within each 128-bit half: put the quarters back in order.
  const __m256i packed =
      _mm256_packus_epi32(_mm256_and_si256(low, mask), _mm256_and_si256(high, mask));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute4x64_epi64(packed, 0xD8));
}

// The AVX2 variants of glibc's vector exp and log (libmvec), four
// doubles at a time: within a few units in the last place of the scalar
// functions, not always equal to them. Kernels that use them check each
// result against that error and fall back to the scalar function.
extern "C" {
ONDUL_AVX2 __m256d _ZGVdN4v_exp(__m256d x);
ONDUL_AVX2 __m256d _ZGVdN4v_log(__m256d x);
}

// Lanes where truncating p toward zero, t, gives the same as truncating any
// value within size * 2^-36 of p, and |p| < 2^31: there an exact result and
// one from the vector functions above truncate alike, their errors being
// some 2^-50 of the size of the computation. p - t is exact.
ONDUL_AVX2 inline __m256d TruncatesAlike(__m256d p, __m256d t, __m256d size) {
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m256d margin = _mm256_mul_pd(size, _mm256_set1_pd(0x1p-36));
  const __m256d fraction = _mm256_and_pd(_mm256_sub_pd(p, t), magnitude);
  const __m256d clear = _mm256_and_pd(
      _mm256_cmp_pd(fraction, margin, _CMP_GE_OQ),
      _mm256_cmp_pd(_mm256_add_pd(fraction, margin), _mm256_set1_pd(1.0), _CMP_LT_OQ));
  return _mm256_and_pd(
      clear, _mm256_cmp_pd(_mm256_and_pd(p, magnitude), _mm256_set1_pd(0x1p31), _CMP_LT_OQ));
}

#endif

}  // namespace ondul
