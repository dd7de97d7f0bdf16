#include "fx/echo.h"

#include <algorithm>
#include <cmath>

#include "core/sample.h"
#include "core/simd.h"

namespace ondul::fx {
namespace {

// One period of delay samples at a time: a period reads only the one before
// it, which is complete, so its samples are independent. Each period
// answers how many of its samples it stored wrapped.
template <class Period, class... Extra>
int64_t ByPeriods(std::span<int16_t> span, std::size_t delay, double amplitude, Period* period,
                  Extra... extra) {
  int64_t wrapped = 0;
  for (std::size_t k = delay; k < span.size(); k += delay) {
    int16_t* out = span.data() + k;
    wrapped += period(out, out - delay, std::min(delay, span.size() - k), amplitude, extra...);
  }
  return wrapped;
}

int64_t PlainPeriod(int16_t* out, const int16_t* in, std::size_t count, double amplitude) {
  int64_t wrapped = 0;
  for (std::size_t j = 0; j < count; ++j) out[j] = ToSample(amplitude * in[j], wrapped);
  return wrapped;
}

// The samples x whose product amplitude * x, rounded as PlainPeriod rounds
// it and truncated, lies within the 16-bit range: low..high. The rounded
// product grows (or falls) with x and is 0 at 0, so for a finite amplitude
// they are one run of whole numbers about 0, found by bisection on each side
// with the plain conversion itself; for any other, none (empty).
struct KeptInputs {
  int32_t low = 0, high = -1;
  bool empty() const { return high < low; }
};

KeptInputs KeptInputsOf(double amplitude) {
  if (!std::isfinite(amplitude)) return {};
  const auto kept = [&](int32_t x) {
    int64_t wrapped = 0;
    ToSample(amplitude * x, wrapped);
    return wrapped == 0;
  };
  // The last kept value from 0 toward end (end itself, if kept).
  const auto edge = [&](int32_t end) {
    int32_t in = 0, out = end;  // kept, and the side's bound
    if (kept(end)) return end;
    while (std::abs(out - in) > 1) {
      const int32_t mid = in + (out - in) / 2;
      (kept(mid) ? in : out) = mid;
    }
    return in;
  };
  return {edge(INT16_MIN), edge(INT16_MAX)};
}

// A vector of samples at a time, one rounded product each, converted as
// ToSample converts. The samples read lie in the period before, never among
// those written. With kCount the samples read outside kept are counted,
// in 16-bit lanes a whole vector of samples at a time: those are exactly
// the products stored wrapped, at the cost of three whole-number steps per
// vector instead of a test of the converted values.
template <bool kCount, class Isa>
ONDUL_SIMD_INLINE int64_t VectorPeriodOn(int16_t* out, const int16_t* in, std::size_t count,
                                         double amplitude, KeptInputs kept) {
  using F64 = typename Isa::F64;
  constexpr std::size_t kLanes = Isa::kDoubles, kStep = 4 * kLanes;  // 16-bit lanes counted
  using I16 = simd::Vector<int16_t, kStep>;
  using U16 = simd::Vector<uint16_t, kStep>;
  const F64 a = simd::Splat<F64>(amplitude);
  // x outside low..high: x moved so that low is -32768 lies above the moved high.
  const U16 move = simd::Splat<U16>(static_cast<uint16_t>(0x8000 - kept.low));
  const I16 limit = simd::Splat<I16>(static_cast<int16_t>(INT16_MIN + (kept.high - kept.low)));
  int64_t wrapped = 0;
  std::size_t j = 0;
  const auto pair = [&](std::size_t at) {
    const auto low = simd::TruncToInt32<Isa>(a * simd::LoadSamples<Isa>(in + at));
    const auto high = simd::TruncToInt32<Isa>(a * simd::LoadSamples<Isa>(in + at + kLanes));
    simd::StoreLow16<Isa>(out + at, low, high);
  };
  if constexpr (kCount) {
    wrapped = simd::CountLanes<I16>(&j, count, kStep, [&](std::size_t at) {
      pair(at);
      pair(at + 2 * kLanes);
      return (I16)((U16)simd::Load<I16>(in + at) + move) > limit;
    });
  }
  for (; j + 2 * kLanes <= count; j += 2 * kLanes) pair(j);
  const int64_t tail = PlainPeriod(out + j, in + j, count - j, amplitude);
  if constexpr (!kCount) return tail;
  // The pairs after the counted steps (kCount: fewer than kStep samples).
  int64_t rest = 0;
  for (std::size_t i = count - count % kStep; i < j; ++i)
    rest += in[i] < kept.low || in[i] > kept.high;
  return wrapped + rest + tail;
}

struct VectorPeriod {
  static constexpr bool kAvx512 = true;
  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(int16_t* out, const int16_t* in, std::size_t count,
                                       double amplitude) {
    return VectorPeriodOn<false, Isa>(out, in, count, amplitude, {});
  }
};
struct CountingVectorPeriod {
  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(int16_t* out, const int16_t* in, std::size_t count,
                                       double amplitude, KeptInputs kept) {
    return VectorPeriodOn<true, Isa>(out, in, count, amplitude, kept);
  }
};

int64_t CountingPlainPeriod(int16_t* out, const int16_t* in, std::size_t count, double amplitude,
                            KeptInputs) {
  return PlainPeriod(out, in, count, amplitude);
}

}  // namespace

int64_t ApplyEchoPlain(std::span<int16_t> span, std::size_t delay, double amplitude) {
  return ByPeriods(span, delay, amplitude, PlainPeriod);
}

int64_t ApplyEcho(std::span<int16_t> span, std::size_t delay, double amplitude) {
  // A product of magnitude below 32768 truncates within the range: with
  // |amplitude| below 1, or amplitude 1, nothing wraps, and nothing is counted.
  const bool bounded = std::fabs(amplitude) < 1.0 || amplitude == 1.0;
  const KeptInputs kept = KeptInputsOf(amplitude);
  if (bounded || kept.empty()) {
    const int64_t stored = span.size() > delay ? static_cast<int64_t>(span.size() - delay) : 0;
    const int64_t wrapped =
        ByPeriods(span, delay, amplitude, simd::Pick<VectorPeriod>(PlainPeriod));
    return bounded ? wrapped : stored;  // no product kept: every one stored counts
  }
  return ByPeriods(span, delay, amplitude, simd::Pick<CountingVectorPeriod>(CountingPlainPeriod),
                   kept);
}

}  // namespace ondul::fx
