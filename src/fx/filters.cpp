#include "fx/filters.h"

#include <algorithm>
#include <cmath>

#include "core/sample.h"
#include "core/simd.h"

namespace ondul::fx {
namespace {

// What the first-order sections hand to the blend: their value scaled by
// 0.8, for headroom, and bounded to the sample range.
double SectionValue(double y) { return std::clamp(0.8 * y, -kFullScale, kFullScale); }

int16_t Blend(double amplitude, double filtered, double dry, int64_t& wrapped) {
  return ToSample(amplitude * filtered + (1.0 - amplitude) * dry, wrapped);
}

}  // namespace

Resonator DesignResonator(double centre_hz, double width_hz) {
  Resonator z;
  z.r = std::exp(-kTwoPi * width_hz / kSampleRate);
  z.k = (4.0 * z.r / (1.0 + z.r)) * std::cos(kTwoPi * centre_hz / kSampleRate);
  // Since 4r never exceeds (1+r) squared, k stays within 1+r in magnitude and the root's argument
  // does not go negative.
  z.g = std::sqrt(((1.0 + z.r) * (1.0 + z.r) - z.k * z.k) * (1.0 - z.r) / (1.0 + z.r));
  return z;
}

int64_t FilterBand(std::span<int16_t> span, const Resonator& z, double amplitude) {
  double y1 = 0.0, y2 = 0.0;
  int64_t wrapped = 0;
  for (int16_t& sample : span) {
    const double x = sample;
    const double y = z.g * x + z.k * y1 - z.r * y2;
    sample = Blend(amplitude, y, x, wrapped);
    y2 = y1;
    y1 = y;
  }
  return wrapped;
}

double SectionDecay(double limit_hz) { return std::exp(-kTwoPi * limit_hz / kSampleRate); }

int64_t FilterHigh(std::span<int16_t> span, double limit_hz, double amplitude) {
  const double c = SectionDecay(limit_hz);
  const double b = 0.5 * (1.0 + c);
  double x1 = 0.0, y1 = 0.0;
  int64_t wrapped = 0;
  for (int16_t& sample : span) {
    const double x = sample;
    const double y = c * y1 + b * (x - x1);
    sample = Blend(amplitude, SectionValue(y), x, wrapped);
    x1 = x;
    y1 = y;
  }
  return wrapped;
}

namespace {

// The low-pass reads only dry samples, the current one and the one before
// it: run from the end of the span back, every sample read is still dry.
// Each output is rounded step by step as the plain pass rounds it. The
// section's value needs no bound here: |x + c*x1| <= (1+c)*32768, so 0.8*y
// stays below 26215 however it rounds. With an amplitude of 1 the blend is
// the section's value itself (0*x adds a zero); with 0 it is x itself. A
// blend with an amplitude above 0 lies between the two, within the 16-bit
// range. With kCount (an amplitude below 0) it lies within the range where
// |dry * x| <= 32765 - |wet| * 26215 (the roundings add far less than the
// 1 left over): a block of steps whose samples all keep that bound is run
// as it is, any other with its values outside the range counted in the
// lanes; a block is learnt with two steps a vector before it runs.
template <bool kWetOnly, bool kCount>
struct LowPass {
  static constexpr bool kAvx512 = true;
  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(std::span<int16_t> span, double c, double b,
                                       double amplitude) {
    using F64 = typename Isa::F64;
    constexpr std::size_t kLanes = Isa::kDoubles, kVectors = 4;  // per step
    constexpr std::size_t kStep = kVectors * kLanes, kBlockSteps = 16;
    const F64 cv = simd::Splat<F64>(c), bv = simd::Splat<F64>(b), scale = simd::Splat<F64>(0.8);
    const F64 wet = simd::Splat<F64>(amplitude), dry = simd::Splat<F64>(1.0 - amplitude);
    const auto filter = [&](F64 x, F64 x1) {
      const F64 v = scale * (bv * (x + cv * x1));
      if constexpr (kWetOnly)
        return simd::TruncToInt32<Isa>(v);
      else
        return simd::TruncToInt32<Isa>(wet * v + dry * x);
    };
    const double room = (32765.0 - std::fabs(amplitude) * 26215.0) / std::fabs(1.0 - amplitude);
    const int16_t quiet = room >= 0.0 ? static_cast<int16_t>(std::min(room, 32767.0)) : -1;
    int16_t* s = span.data();
    std::size_t end = span.size();
    simd::WrapCounts<Isa> wrapped{};
    if (end >= kStep + kLanes) {
      // Each step takes the vectors below its top one, and the one below them
      // for the sample before its first: that is the next step's top.
      F64 top = simd::LoadSamples<Isa>(s + end - kLanes);
      // The state in locals, which stay in registers (the stores could alias captures).
      const auto steps = [&]<bool kCounted>(std::size_t count, std::bool_constant<kCounted>) {
        std::size_t e = end;
        F64 below = top;
        simd::WrapCounts<Isa> w = wrapped;
        for (std::size_t k = 0; k < count; ++k, e -= kStep) {
          F64 x[kVectors + 1];  // x[kVectors]: the vector below
          for (std::size_t v = 0; v + 1 < kVectors; ++v)
            x[v] = simd::LoadSamples<Isa>(s + e - (kVectors - v) * kLanes);
          x[kVectors - 1] = below;
          x[kVectors] = simd::LoadSamples<Isa>(s + e - (kVectors + 1) * kLanes);
          int16_t* const at = s + e - kStep;
          for (std::size_t v = 0; v < kVectors; v += 2) {
            const auto y0 = filter(x[v], simd::ShiftInLast(x[v == 0 ? kVectors : v - 1], x[v]));
            const auto y1 = filter(x[v + 1], simd::ShiftInLast(x[v], x[v + 1]));
            // Within +-26215 with an amplitude of 1: the values themselves.
            if constexpr (kWetOnly)
              simd::Store(at + v * kLanes, simd::Pack16<Isa>(y0, y1));
            else if constexpr (kCounted)
              simd::StoreLow16<Isa>(at + v * kLanes, y0, y1, w);
            else
              simd::StoreLow16<Isa>(at + v * kLanes, y0, y1);
          }
          below = x[kVectors];
        }
        end = e;
        top = below;
        wrapped = w;
      };
      while (end >= kStep + kLanes) {
        const std::size_t count = std::min(kBlockSteps, (end - kLanes) / kStep);
        const std::size_t from = end - count * kStep - kLanes;  // the lowest sample read
        if (kCount && !simd::Within<Isa, true>(s + from, end - from, quiet))
          steps(count, std::true_type{});
        else
          steps(count, std::false_type{});
      }
    }
    int64_t tail = 0;
    for (std::size_t i = end; i-- > 0;) {
      const double x = s[i], x1 = i > 0 ? s[i - 1] : 0.0;
      s[i] = Blend(amplitude, SectionValue(b * (x + c * x1)), x, tail);
    }
    return kCount ? simd::CountOf(wrapped) + tail : tail;
  }
};

int64_t FilterLowOf(std::span<int16_t> span, double c, double b, double amplitude) {
  double x1 = 0.0;
  int64_t wrapped = 0;
  for (int16_t& sample : span) {
    const double x = sample;
    sample = Blend(amplitude, SectionValue(b * (x + c * x1)), x, wrapped);
    x1 = x;
  }
  return wrapped;
}

}  // namespace

int64_t FilterLowPlain(std::span<int16_t> span, double limit_hz, double amplitude) {
  const double c = SectionDecay(limit_hz);
  return FilterLowOf(span, c, 1.0 / (1.0 + c), amplitude);
}

int64_t FilterLow(std::span<int16_t> span, double limit_hz, double amplitude) {
  const double c = SectionDecay(limit_hz);
  if (amplitude == 0.0) return 0;  // x + 0 * y is x
  const auto pass = amplitude == 1.0  ? simd::Pick<LowPass<true, false>>(FilterLowOf)
                    : amplitude > 0.0 ? simd::Pick<LowPass<false, false>>(FilterLowOf)
                                      : simd::Pick<LowPass<false, true>>(FilterLowOf);
  return pass(span, c, 1.0 / (1.0 + c), amplitude);
}

}  // namespace ondul::fx
