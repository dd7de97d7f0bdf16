#include "fx/echo.h"

#include <algorithm>

#include "core/avx2.h"
#include "core/sample.h"

namespace ondul::fx {
namespace {

// One period of delay samples at a time: a period reads only the one before
// it, which is complete, so its samples are independent.
template <class Period>
void ByPeriods(std::span<int16_t> span, std::size_t delay, Period period) {
  for (std::size_t k = delay; k < span.size(); k += delay) {
    int16_t* out = span.data() + k;
    period(out, out - delay, std::min(delay, span.size() - k));
  }
}

void PlainPeriod(int16_t* out, const int16_t* in, std::size_t count, double amplitude) {
  for (std::size_t j = 0; j < count; ++j) out[j] = ToSample(amplitude * in[j]);
}

#if defined(ONDUL_HAS_AVX2)
// Eight samples at a time, one rounded product each; |a * x| <= 9 * 32768
// stays within 32 bits, so truncation and the low 16 bits are the whole
// conversion. The eight read lie in the period before, never among those
// written.
ONDUL_AVX2 void VectorPeriod(int16_t* out, const int16_t* in, std::size_t count, double amplitude) {
  const __m256d a = _mm256_set1_pd(amplitude);
  std::size_t j = 0;
  for (; j + 8 <= count; j += 8)
    StoreLow16(out + j, _mm256_cvttpd_epi32(_mm256_mul_pd(a, LoadSamples4(in + j))),
               _mm256_cvttpd_epi32(_mm256_mul_pd(a, LoadSamples4(in + j + 4))));
  PlainPeriod(out + j, in + j, count - j, amplitude);
}
#endif

}  // namespace

void ApplyEchoPlain(std::span<int16_t> span, std::size_t delay, double amplitude) {
  ByPeriods(span, delay, [&](int16_t* out, const int16_t* in, std::size_t count) {
    PlainPeriod(out, in, count, amplitude);
  });
}

void ApplyEcho(std::span<int16_t> span, std::size_t delay, double amplitude) {
#if defined(ONDUL_HAS_AVX2)
  if (HasAvx2() && delay >= 8 && amplitude >= -9.0 && amplitude <= 9.0) {
    ByPeriods(span, delay, [&](int16_t* out, const int16_t* in, std::size_t count) {
      VectorPeriod(out, in, count, amplitude);
    });
    return;
  }
#endif
  ApplyEchoPlain(span, delay, amplitude);
}

}  // namespace ondul::fx
