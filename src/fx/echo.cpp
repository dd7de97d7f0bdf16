#include "fx/echo.h"

#include <algorithm>
#include <cmath>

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
// ToSample converts, and with kCount the converted values outside the
// 16-bit range counted in the lanes. The samples read lie in the period
// before, never among those written.
template <bool kCount>
struct VectorPeriod {
  static constexpr bool kAvx512 = true;
  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(int16_t* out, const int16_t* in, std::size_t count,
                                       double amplitude) {
    using F64 = typename Isa::F64;
    constexpr std::size_t kLanes = Isa::kDoubles;
    const F64 a = simd::Splat<F64>(amplitude);
    simd::WrapCounts<Isa> wrapped{};
    std::size_t j = 0;
    for (; j + 2 * kLanes <= count; j += 2 * kLanes) {
      const auto low = simd::TruncToInt32<Isa>(a * simd::LoadSamples<Isa>(in + j));
      const auto high = simd::TruncToInt32<Isa>(a * simd::LoadSamples<Isa>(in + j + kLanes));
      if constexpr (kCount)
        simd::StoreLow16<Isa>(out + j, low, high, wrapped);
      else
        simd::StoreLow16<Isa>(out + j, low, high);
    }
    const int64_t tail = PlainPeriod(out + j, in + j, count - j, amplitude);
    return kCount ? simd::CountOf(wrapped) + tail : tail;
  }
};

}  // namespace

int64_t ApplyEchoPlain(std::span<int16_t> span, std::size_t delay, double amplitude) {
  return ByPeriods(span, delay, amplitude, PlainPeriod);
}

int64_t ApplyEcho(std::span<int16_t> span, std::size_t delay, double amplitude) {
  // A product of magnitude below 32768 truncates within the range: with
  // |amplitude| below 1, or amplitude 1, nothing wraps, and nothing is counted.
  const bool bounded = std::fabs(amplitude) < 1.0 || amplitude == 1.0;
  return ByPeriods(span, delay, amplitude,
                   bounded ? simd::Pick<VectorPeriod<false>>(PlainPeriod)
                           : simd::Pick<VectorPeriod<true>>(PlainPeriod));
}

}  // namespace ondul::fx
