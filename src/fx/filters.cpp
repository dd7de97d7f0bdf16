#include "fx/filters.h"

#include <algorithm>
#include <cmath>

#include "core/avx2.h"
#include "core/sample.h"

namespace ondul::fx {
namespace {

// What the first-order sections hand to the blend: their value scaled by
// 0.8, for headroom, and bounded to the sample range.
double SectionValue(double y) { return std::clamp(0.8 * y, -kFullScale, kFullScale); }

int16_t Blend(double amplitude, double filtered, double dry) {
  return ToSample(amplitude * filtered + (1.0 - amplitude) * dry);
}

}  // namespace

Resonator DesignResonator(double centre_hz, double width_hz) {
  Resonator z;
  z.r = std::exp(-kTwoPi * width_hz / kSampleRate);
  z.k = (4.0 * z.r / (1.0 + z.r)) * std::cos(kTwoPi * centre_hz / kSampleRate);
  z.g = std::sqrt(((1.0 + z.r) * (1.0 + z.r) - z.k * z.k) * (1.0 - z.r) / (1.0 + z.r));
  return z;
}

void FilterBand(std::span<int16_t> span, const Resonator& z, double amplitude) {
  double y1 = 0.0, y2 = 0.0;
  for (int16_t& sample : span) {
    const double x = sample;
    const double y = z.g * x + z.k * y1 - z.r * y2;
    sample = Blend(amplitude, y, x);
    y2 = y1;
    y1 = y;
  }
}

double SectionDecay(double limit_hz) { return std::exp(-kTwoPi * limit_hz / kSampleRate); }

void FilterHigh(std::span<int16_t> span, double limit_hz, double amplitude) {
  const double c = SectionDecay(limit_hz);
  const double b = 0.5 * (1.0 + c);
  double x1 = 0.0, y1 = 0.0;
  for (int16_t& sample : span) {
    const double x = sample;
    const double y = c * y1 + b * (x - x1);
    sample = Blend(amplitude, SectionValue(y), x);
    x1 = x;
    y1 = y;
  }
}

void FilterLowPlain(std::span<int16_t> span, double limit_hz, double amplitude) {
  const double c = SectionDecay(limit_hz);
  const double b = 1.0 / (1.0 + c);
  double x1 = 0.0;
  for (int16_t& sample : span) {
    const double x = sample;
    const double y = b * (x + c * x1);
    sample = Blend(amplitude, SectionValue(y), x);
    x1 = x;
  }
}

#if defined(ONDUL_HAS_AVX2)
namespace {

struct LowPassVectors {
  __m256d c, b, scale, wet, dry;
};

// Four outputs from four samples x and the four before them, x1, each
// rounded step by step as the plain pass does (no fused multiply-add).
// The section's value needs no bound here: |x + c*x1| <= (1+c)*32768, so
// 0.8*y stays below 26215 however it rounds. The blend stays within 32
// bits, so truncation and the low 16 bits are the whole conversion. With an
// amplitude of 1 the blend is the section's value itself (0*x adds a zero).
template <bool kWetOnly>
ONDUL_AVX2 inline __m128i LowPassFour(__m256d x, __m256d x1, const LowPassVectors& k) {
  const __m256d y = _mm256_mul_pd(k.b, _mm256_add_pd(x, _mm256_mul_pd(k.c, x1)));
  const __m256d v = _mm256_mul_pd(k.scale, y);
  if constexpr (kWetOnly) return _mm256_cvttpd_epi32(v);
  return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(k.wet, v), _mm256_mul_pd(k.dry, x)));
}

// The four samples before those of high, the first three of them from high
// and the last of low.
ONDUL_AVX2 inline __m256d Previous(__m256d low, __m256d high) {
  return _mm256_shuffle_pd(_mm256_permute2f128_pd(low, high, 0x21), high, 0x5);
}

// The low-pass reads only dry samples, the current one and the one before
// it: run from the end of the span back, every sample read is still dry.
// Sixteen outputs at a time; the four samples below them are loaded once,
// for the sixteen that come next.
template <bool kWetOnly>
ONDUL_AVX2 void FilterLowAvx2(std::span<int16_t> span, double c, double b, double amplitude) {
  const LowPassVectors k = {_mm256_set1_pd(c), _mm256_set1_pd(b), _mm256_set1_pd(0.8),
                            _mm256_set1_pd(amplitude), _mm256_set1_pd(1.0 - amplitude)};
  int16_t* s = span.data();
  std::size_t end = span.size();
  if (end >= 20) {
    __m256d high = LoadSamples4(s + end - 4);
    for (; end >= 20; end -= 16) {  // samples end - 20 to end - 17 come below the sixteen
      const int16_t* p = s + end - 20;
      const __m256d below = LoadSamples4(p), x0 = LoadSamples4(p + 4), x1 = LoadSamples4(p + 8),
                    x2 = LoadSamples4(p + 12);
      const __m128i y0 = LowPassFour<kWetOnly>(x0, Previous(below, x0), k);
      const __m128i y1 = LowPassFour<kWetOnly>(x1, Previous(x0, x1), k);
      const __m128i y2 = LowPassFour<kWetOnly>(x2, Previous(x1, x2), k);
      const __m128i y3 = LowPassFour<kWetOnly>(high, Previous(x2, high), k);
      if constexpr (kWetOnly) {  // within +-26215: the values themselves, no wrap to make
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + end - 16), _mm_packs_epi32(y0, y1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + end - 8), _mm_packs_epi32(y2, y3));
      } else {
        StoreLow16(s + end - 16, y0, y1);
        StoreLow16(s + end - 8, y2, y3);
      }
      high = below;
    }
  }
  for (std::size_t i = end; i-- > 0;) {
    const double x = s[i], x1 = i > 0 ? s[i - 1] : 0.0;
    s[i] = Blend(amplitude, SectionValue(b * (x + c * x1)), x);
  }
}

}  // namespace
#endif

void FilterLow(std::span<int16_t> span, double limit_hz, double amplitude) {
#if defined(ONDUL_HAS_AVX2)
  if (HasAvx2()) {
    // An amplitude of 0 leaves every sample as it is (x + 0*y is x).
    if (amplitude == 0.0) return;
    const double c = SectionDecay(limit_hz);
    const double b = 1.0 / (1.0 + c);
    if (amplitude == 1.0) return FilterLowAvx2<true>(span, c, b, amplitude);
    return FilterLowAvx2<false>(span, c, b, amplitude);
  }
#endif
  FilterLowPlain(span, limit_hz, amplitude);
}

}  // namespace ondul::fx
