#include "fx/echo.h"

#include <algorithm>

#include "core/sample.h"
#include "core/simd.h"

namespace ondul::fx {
namespace {

using Period = void(int16_t* out, const int16_t* in, std::size_t count, double amplitude);

// One period of delay samples at a time: a period reads only the one before
// it, which is complete, so its samples are independent.
void ByPeriods(std::span<int16_t> span, std::size_t delay, double amplitude, Period* period) {
  for (std::size_t k = delay; k < span.size(); k += delay) {
    int16_t* out = span.data() + k;
    period(out, out - delay, std::min(delay, span.size() - k), amplitude);
  }
}

void PlainPeriod(int16_t* out, const int16_t* in, std::size_t count, double amplitude) {
  for (std::size_t j = 0; j < count; ++j) out[j] = ToSample(amplitude * in[j]);
}

// A vector of samples at a time, one rounded product each, converted as
// ToSample converts. The samples read lie in the period before, never
// among those written.
struct VectorPeriod {
  template <class Isa>
  ONDUL_SIMD_INLINE static void Run(int16_t* out, const int16_t* in, std::size_t count,
                                    double amplitude) {
    using F64 = typename Isa::F64;
    constexpr std::size_t kLanes = Isa::kDoubles;
    const F64 a = simd::Splat<F64>(amplitude);
    std::size_t j = 0;
    for (; j + 2 * kLanes <= count; j += 2 * kLanes) {
      const F64 low = a * simd::LoadSamples<Isa>(in + j);
      const F64 high = a * simd::LoadSamples<Isa>(in + j + kLanes);
      simd::StoreLow16<Isa>(out + j, simd::TruncToInt32<Isa>(low), simd::TruncToInt32<Isa>(high));
    }
    PlainPeriod(out + j, in + j, count - j, amplitude);
  }
};

}  // namespace

void ApplyEchoPlain(std::span<int16_t> span, std::size_t delay, double amplitude) {
  ByPeriods(span, delay, amplitude, PlainPeriod);
}

void ApplyEcho(std::span<int16_t> span, std::size_t delay, double amplitude) {
  ByPeriods(span, delay, amplitude, simd::Pick<VectorPeriod>(PlainPeriod));
}

}  // namespace ondul::fx
