#include "fx/echo.h"

#include <algorithm>

#include "core/sample.h"
#include "core/simd.h"

namespace ondul::fx {
namespace {

// Each period answers how many of its samples it stored wrapped.
using Period = int64_t(int16_t* out, const int16_t* in, std::size_t count, double amplitude);

// One period of delay samples at a time: a period reads only the one before
// it, which is complete, so its samples are independent.
int64_t ByPeriods(std::span<int16_t> span, std::size_t delay, double amplitude, Period* period) {
  int64_t wrapped = 0;
  for (std::size_t k = delay; k < span.size(); k += delay) {
    int16_t* out = span.data() + k;
    wrapped += period(out, out - delay, std::min(delay, span.size() - k), amplitude);
  }
  return wrapped;
}

int64_t PlainPeriod(int16_t* out, const int16_t* in, std::size_t count, double amplitude) {
  int64_t wrapped = 0;
  for (std::size_t j = 0; j < count; ++j) out[j] = ToSample(amplitude * in[j], wrapped);
  return wrapped;
}

// A vector of samples at a time, one rounded product each, converted as
// ToSample converts, and the converted values outside the 16-bit range
// counted in the lanes. The samples read lie in the period before, never
// among those written.
struct VectorPeriod {
  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(int16_t* out, const int16_t* in, std::size_t count,
                                       double amplitude) {
    using F64 = typename Isa::F64;
    using I32 = typename Isa::I32;
    constexpr std::size_t kLanes = Isa::kDoubles;
    const F64 a = simd::Splat<F64>(amplitude);
    I32 wrapped{};
    std::size_t j = 0;
    for (; j + 2 * kLanes <= count; j += 2 * kLanes) {
      const I32 low = simd::TruncToInt32<Isa>(a * simd::LoadSamples<Isa>(in + j));
      const I32 high = simd::TruncToInt32<Isa>(a * simd::LoadSamples<Isa>(in + j + kLanes));
      wrapped -= simd::Outside16(low) + simd::Outside16(high);
      simd::StoreLow16<Isa>(out + j, low, high);
    }
    return simd::CountOf(wrapped) + PlainPeriod(out + j, in + j, count - j, amplitude);
  }
};

}  // namespace

int64_t ApplyEchoPlain(std::span<int16_t> span, std::size_t delay, double amplitude) {
  return ByPeriods(span, delay, amplitude, PlainPeriod);
}

int64_t ApplyEcho(std::span<int16_t> span, std::size_t delay, double amplitude) {
  return ByPeriods(span, delay, amplitude, simd::Pick<VectorPeriod>(PlainPeriod));
}

}  // namespace ondul::fx
