#include "fx/level.h"

#include <algorithm>
#include <cmath>

#include "core/avx2.h"
#include "core/sample.h"

namespace ondul::fx {
namespace {

int Sign(int16_t x) { return (x > 0) - (x < 0); }

Means FromSums(int64_t sum, int64_t magnitude, std::size_t n) {
  const double count = static_cast<double>(n);
  return {(static_cast<double>(sum) / count) / kFullScale,
          (static_cast<double>(magnitude) / count) / kFullScale};
}

// The gain of a half-wave of the given level, as defined.
double Gain(double k, double level) { return std::pow(k, std::log(level)) / level; }

void Scale(int16_t* x, std::size_t n, double gain) {
  for (std::size_t i = 0; i < n; ++i) x[i] = WrapToSample(TruncToInt64(gain * x[i]));
}

}  // namespace

Means MeasureMeansPlain(std::span<const int16_t> span) {
  // Whole sums of at most 2^31 samples of at most 2^15 stay below 2^53, so
  // integer sums equal the double sums exactly.
  int64_t sum = 0, magnitude = 0;
  for (const int16_t x : span) {
    sum += x;
    magnitude += x < 0 ? -int32_t{x} : int32_t{x};
  }
  return FromSums(sum, magnitude, span.size());
}

void ShiftSamplesPlain(std::span<int16_t> span, int32_t offset) {
  const int16_t step = WrapToSample(offset);
  for (int16_t& x : span) x = WrapAdd(x, step);
}

int32_t OffsetToTarget(double mean, double target) {
  return TruncToInt32((target - mean) * kFullScale);
}

void ApplyDynamicsPlain(std::span<int16_t> span, double d) {
  const double k = std::exp(1.0) * d;
  std::size_t i = 0;
  while (i < span.size()) {
    const int sign = Sign(span[i]);
    if (sign == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    double sum = 0.0;
    while (end < span.size() && Sign(span[end]) == sign) sum += span[end++];
    const double count = static_cast<double>(end - i);
    const double level = (sum / count) / (sign > 0 ? kFullScale : -kFullScale);
    Scale(span.data() + i, end - i, Gain(k, level));
    i = end;
  }
}

#if defined(ONDUL_HAS_AVX2)
namespace {

ONDUL_AVX2 int64_t SumLanes(__m256i v) {
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  int64_t sum = 0;
  for (const int32_t lane : lanes) sum += lane;
  return sum;
}

// Whole sums, sixteen samples at a time: pairs summed into 32-bit lanes,
// which 2^14 vectors cannot overflow (2^14 * 2 * 2^15 = 2^30), then carried
// into 64 bits. |x| is (x ^ s) - s with s = x >> 15, -32768 included.
ONDUL_AVX2 Means MeasureMeansAvx2(std::span<const int16_t> span) {
  const int16_t* x = span.data();
  const std::size_t n = span.size();
  const __m256i ones = _mm256_set1_epi16(1);
  int64_t sum = 0, magnitude = 0;
  std::size_t i = 0;
  while (n - i >= 16) {
    const std::size_t block_end = i + 16 * std::min<std::size_t>((n - i) / 16, 1 << 14);
    __m256i s = _mm256_setzero_si256(), m = _mm256_setzero_si256();
    for (; i < block_end; i += 16) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
      const __m256i negative = _mm256_srai_epi16(v, 15);
      s = _mm256_add_epi32(s, _mm256_madd_epi16(v, ones));
      m = _mm256_add_epi32(m, _mm256_madd_epi16(_mm256_xor_si256(v, negative), ones));
      m = _mm256_sub_epi32(m, _mm256_madd_epi16(negative, ones));
    }
    sum += SumLanes(s);
    magnitude += SumLanes(m);
  }
  for (; i < n; ++i) {
    sum += x[i];
    magnitude += x[i] < 0 ? -int32_t{x[i]} : int32_t{x[i]};
  }
  return FromSums(sum, magnitude, n);
}

ONDUL_AVX2 void ShiftSamplesAvx2(std::span<int16_t> span, int32_t offset) {
  const int16_t step = WrapToSample(offset);
  const __m256i steps = _mm256_set1_epi16(step);
  int16_t* x = span.data();
  const std::size_t n = span.size();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i* p = reinterpret_cast<__m256i*>(x + i);
    _mm256_storeu_si256(p, _mm256_add_epi16(_mm256_loadu_si256(p), steps));
  }
  for (; i < n; ++i) x[i] = WrapAdd(x[i], step);
}

// Scales n samples by an exact gain, four at a time while every product
// lies within 32 bits, where truncation and the low 16 bits are the whole
// conversion; from the first four that do not, one at a time.
ONDUL_AVX2 void ScaleExactly(int16_t* x, std::size_t n, double gain) {
  const __m256d g = _mm256_set1_pd(gain);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d p = _mm256_mul_pd(g, LoadSamples4(x + i));
    const __m256d inside =
        _mm256_cmp_pd(_mm256_and_pd(p, magnitude), _mm256_set1_pd(0x1p31), _CMP_LT_OQ);
    if (_mm256_movemask_pd(inside) != 0xF) break;
    const __m128i whole = _mm256_cvttpd_epi32(p);
    const __m128i mask = _mm_set1_epi32(0xFFFF);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(x + i),
                     _mm_packus_epi32(_mm_and_si128(whole, mask), _mm_setzero_si128()));
  }
  Scale(x + i, n - i, gain);
}

// Gains of four levels, k^(ln L) / L, from the vector log and exp as
// e^(ln L * ln k) / L: the rounding of the product adds some 2^-48 of the
// result (|ln L * ln k| < 38) to the errors of the functions, far inside the
// margin that every product is checked against.
ONDUL_AVX2 inline __m256d VectorGains(__m256d log_k, __m256d level) {
  return _mm256_div_pd(_ZGVdN4v_exp(_mm256_mul_pd(_ZGVdN4v_log(level), log_k)), level);
}

// The span a block of up to 1024 samples at a time, without a branch per
// half-wave: one pass splits the block into runs of one sign class (zeros
// make runs of their own), summing and counting each; the levels and gains
// of the runs follow four at a time; a last pass scales every sample by the
// gain of its run (zeros stay zeros), checking each product as above and
// taking the exact gain of the run where it might truncate otherwise. A
// block ends before a run that goes on beyond it, which the next block
// starts with; a run longer than a block is measured and scaled on its own,
// by its exact gain. Sums of a block's runs fit 32 bits, and as whole
// numbers equal the double sums.
ONDUL_AVX2 void ApplyDynamicsAvx2(std::span<int16_t> span, double d) {
  constexpr std::size_t kBlock = 1024;
  const double k = std::exp(1.0) * d;
  const __m256d kv = _mm256_set1_pd(std::log(k));
  int16_t* x = span.data();
  const std::size_t n = span.size();
  alignas(32) int32_t run_of[kBlock];
  alignas(32) int32_t sums[kBlock + 4], counts[kBlock + 4];
  alignas(32) double levels[kBlock + 4], gains[kBlock + 4], exact[kBlock + 4];
  std::size_t i = 0;
  while (i < n) {
    const std::size_t length = std::min(kBlock, n - i);
    int16_t* b = x + i;
    int previous = Sign(b[0]);
    std::size_t run = 0;
    int32_t sum = 0, count = 0;
    for (std::size_t j = 0; j < length; ++j) {
      const int sign = Sign(b[j]);
      const int32_t fresh = sign != previous;
      const int32_t keep = fresh - 1;  // all ones within a run: no branch to mispredict
      run += static_cast<std::size_t>(fresh);
      sum = (sum & keep) + b[j];
      count = (count & keep) + 1;
      sums[run] = sum;
      counts[run] = count;
      run_of[j] = static_cast<int32_t>(run);
      previous = sign;
    }
    std::size_t runs = run + 1, done = length;
    if (i + length < n && previous != 0 && Sign(x[i + length]) == previous) {
      if (runs == 1) {  // one half-wave longer than the block
        std::size_t end = i + length;
        int64_t whole = sum;
        for (; end < n && Sign(x[end]) == previous; ++end) whole += x[end];
        const double level = (static_cast<double>(whole) / static_cast<double>(end - i)) /
                             (previous > 0 ? kFullScale : -kFullScale);
        ScaleExactly(x + i, end - i, Gain(k, level));
        i = end;
        continue;
      }
      --runs;  // the last run waits for the next block
      done = length - static_cast<std::size_t>(count);
    }
    for (std::size_t r = runs; r < runs + 4; ++r) sums[r] = 0, counts[r] = 1;  // padding
    const __m256d scale = _mm256_set1_pd(kFullScale), sign_bit = _mm256_set1_pd(-0.0);
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
    for (std::size_t r = 0; r < runs; r += 4) {
      const __m128i* at = reinterpret_cast<const __m128i*>(sums + r);
      const __m256d total = _mm256_cvtepi32_pd(_mm_load_si128(at));
      const __m256d many =
          _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(counts + r)));
      // (sum / count) / (+-32767); runs of zeros take level 1, gain 1.
      const __m256d signed_scale = _mm256_or_pd(scale, _mm256_and_pd(total, sign_bit));
      const __m256d is_zero = _mm256_cmp_pd(total, zero, _CMP_EQ_OQ);
      const __m256d level =
          _mm256_blendv_pd(_mm256_div_pd(_mm256_div_pd(total, many), signed_scale), one, is_zero);
      _mm256_store_pd(levels + r, level);
      _mm256_store_pd(gains + r, VectorGains(kv, level));
      _mm256_store_pd(exact + r, zero);  // 0: not computed yet
    }
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    const __m256d one_bits = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    std::size_t j = 0;
    for (; j + 4 <= done; j += 4) {
      const __m128i which = _mm_load_si128(reinterpret_cast<const __m128i*>(run_of + j));
      const __m256d g = _mm256_mask_i32gather_pd(zero, gains, which, one_bits, 8);
      const __m256d p = _mm256_mul_pd(g, LoadSamples4(b + j));
      const __m256d t = _mm256_round_pd(p, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
      const int alike = _mm256_movemask_pd(TruncatesAlike(p, t, _mm256_and_pd(p, magnitude)));
      alignas(16) int32_t values[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(values), _mm256_cvttpd_epi32(t));
      if (alike != 0xF) {
        for (int l = 0; l < 4; ++l) {
          if (alike >> l & 1) continue;
          const int32_t r = run_of[j + l];
          if (exact[r] == 0.0) exact[r] = Gain(k, levels[r]);
          values[l] = WrapToSample(TruncToInt64(exact[r] * b[j + l]));
        }
      }
      const __m128i whole =
          _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(values)), low16);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(b + j), _mm_packus_epi32(whole, whole));
    }
    for (; j < done; ++j) {
      const int32_t r = run_of[j];
      const double p = gains[r] * b[j];
      if (TruncatesAlike(p)) {
        b[j] = WrapToSample(static_cast<int32_t>(p));
      } else {
        if (exact[r] == 0.0) exact[r] = Gain(k, levels[r]);
        b[j] = WrapToSample(TruncToInt64(exact[r] * b[j]));
      }
    }
    i += done;
  }
}

}  // namespace
#endif

Means MeasureMeans(std::span<const int16_t> span) {
#if defined(ONDUL_HAS_AVX2)
  if (HasAvx2()) return MeasureMeansAvx2(span);
#endif
  return MeasureMeansPlain(span);
}

void ShiftSamples(std::span<int16_t> span, int32_t offset) {
#if defined(ONDUL_HAS_AVX2)
  if (HasAvx2()) return ShiftSamplesAvx2(span, offset);
#endif
  ShiftSamplesPlain(span, offset);
}

void ApplyDynamics(std::span<int16_t> span, double d) {
#if defined(ONDUL_HAS_AVX2)
  if (HasAvx2()) return ApplyDynamicsAvx2(span, d);
#endif
  ApplyDynamicsPlain(span, d);
}

}  // namespace ondul::fx
