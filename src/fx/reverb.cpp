#include "fx/reverb.h"

#include <cstddef>

#include "core/avx2.h"
#include "core/sample.h"

namespace ondul::fx {
namespace {

// One output by the definition itself. Every source of a tap of delay 1 or
// more is still dry: outputs are only stored from the end of the span back.
int16_t Output(const int16_t* x, std::size_t k, std::span<const Tap> taps) {
  int16_t v = x[k];
  for (std::size_t t = taps.size(); t-- > 0;) {
    const std::size_t d = static_cast<std::size_t>(taps[t].delay);
    if (d > k) continue;
    v = ToSample(v + taps[t].amplitude * (d == 0 ? v : x[k - d]));
  }
  return v;
}

// Outputs are independent of one another, so a chunk of them is computed at
// once, kept in registers through all the taps, and stored at the end.
constexpr std::size_t kChunk = 32;

#if defined(ONDUL_HAS_AVX2)
// The amplitudes come from stems in single precision: a product of one and a
// sample has at most 24 + 16 bits, exact in a double, so a fused
// multiply-add rounds the sum once, as the plain sum of the exact product.

// Whether a sum of the chunk so far left the sample range.
ONDUL_AVX2_FMA inline bool LeftTheRange(__m256d highest, __m256d lowest) {
  return _mm256_movemask_pd(
             _mm256_or_pd(_mm256_cmp_pd(highest, _mm256_set1_pd(INT16_MAX), _CMP_GT_OQ),
                          _mm256_cmp_pd(lowest, _mm256_set1_pd(INT16_MIN), _CMP_LT_OQ))) != 0;
}

// The chunk at k0 in double precision, with the conversion after every tap.
// InRange: the conversion is the truncation alone, which is all it is while
// every sum stays within the sample range; a chunk whose sums left it (seen
// every 32 taps, to give up early, and at the end) or met NaN (which then
// stays NaN, and is looked for at the end) is refused. Otherwise each sum is truncated to 32 bits
// (beyond them, and for NaN, the processor gives INT32_MIN, as TruncToInt32) and wrapped to 16.
// Either way a chunk with a tap whose sources begin before the span is refused; the caller computes
// it output by output.
template <bool InRange>
ONDUL_AVX2_FMA bool Chunk(const int16_t* x, std::size_t k0, std::span<const Tap> taps,
                          int16_t* out) {
  constexpr int kLanes = 4, kVectors = kChunk / kLanes;
  __m256d v[kVectors];
  for (int u = 0; u < kVectors; ++u) v[u] = LoadSamples4(x + k0 + kLanes * u);
  __m256d highest = _mm256_setzero_pd(), lowest = _mm256_setzero_pd();
  for (std::size_t t = taps.size(); t-- > 0;) {
    const std::size_t d = static_cast<std::size_t>(taps[t].delay);
    if (d > k0 + kChunk - 1) continue;  // every source before the span: no effect
    if (d > k0) return false;
    const __m256d a = _mm256_set1_pd(taps[t].amplitude);
    const int16_t* source = x + (k0 - d);
    for (int u = 0; u < kVectors; ++u) {
      const __m256d sum =
          _mm256_fmadd_pd(a, d == 0 ? v[u] : LoadSamples4(source + kLanes * u), v[u]);
      if constexpr (InRange) {
        v[u] = _mm256_round_pd(sum, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        highest = _mm256_max_pd(v[u], highest);  // a NaN lane leaves these as they were
        lowest = _mm256_min_pd(v[u], lowest);
      } else {
        const __m128i whole = _mm256_cvttpd_epi32(sum);
        v[u] = _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_slli_epi32(whole, 16), 16));
      }
    }
    if constexpr (InRange)
      if (t % 32 == 0 && LeftTheRange(highest, lowest)) return false;
  }
  if constexpr (InRange) {
    if (LeftTheRange(highest, lowest)) return false;
    __m256d nan = _mm256_setzero_pd();
    for (int u = 0; u < kVectors; ++u)
      nan = _mm256_or_pd(nan, _mm256_cmp_pd(v[u], v[u], _CMP_UNORD_Q));
    if (_mm256_movemask_pd(nan) != 0) return false;
  }
  for (int u = 0; u < kVectors; u += 2) {
    const __m128i lo = _mm256_cvttpd_epi32(v[u]), hi = _mm256_cvttpd_epi32(v[u + 1]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kLanes * u), _mm_packs_epi32(lo, hi));
  }
  return true;
}

ONDUL_AVX2_FMA bool FastChunk(const int16_t* x, std::size_t k0, std::span<const Tap> taps,
                              int16_t* out) {
  return Chunk<true>(x, k0, taps, out) || Chunk<false>(x, k0, taps, out);
}

#else
bool FastChunk(const int16_t*, std::size_t, std::span<const Tap>, int16_t*) { return false; }
#endif

}  // namespace

void ApplyReverb(std::span<int16_t> span, std::span<const Tap> taps) {
  int16_t* x = span.data();
  const std::size_t n = span.size();
  const bool fast = HasAvx2();
  std::size_t end = n;
  for (; end >= kChunk; end -= kChunk) {
    const std::size_t k0 = end - kChunk;
    int16_t out[kChunk];
    if (!fast || !FastChunk(x, k0, taps, out))
      for (std::size_t j = 0; j < kChunk; ++j) out[j] = Output(x, k0 + j, taps);
    for (std::size_t j = 0; j < kChunk; ++j) x[k0 + j] = out[j];
  }
  while (end-- > 0) x[end] = Output(x, end, taps);
}

}  // namespace ondul::fx
