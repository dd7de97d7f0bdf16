#include "fx/level.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/sample.h"
#include "core/simd.h"
#include "core/threads.h"
#include "core/work_memory.h"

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

// Answers how many products it stored wrapped.
int64_t Scale(int16_t* x, std::size_t n, double gain) {
  int64_t wrapped = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int64_t v = TruncToInt64(gain * x[i]);
    wrapped += Outside16(v);
    x[i] = WrapToSample(v);
  }
  return wrapped;
}

// Of samples x, how many the shift by offset takes outside the 16-bit range:
// those above 32767 - offset (or below -32768 - offset).
int64_t ShiftWraps(int16_t x, int32_t offset) { return Outside16(int64_t{x} + offset); }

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

int64_t ShiftSamplesPlain(std::span<int16_t> span, int32_t offset) {
  const int16_t step = WrapToSample(offset);
  int64_t wrapped = 0;
  for (int16_t& x : span) {
    wrapped += ShiftWraps(x, offset);
    x = WrapAdd(x, step);
  }
  return wrapped;
}

int32_t OffsetToTarget(double mean, double target) {
  return TruncToInt32((target - mean) * kFullScale);
}

int64_t ApplyDynamicsPlain(std::span<int16_t> span, double d) {
  const double k = std::exp(1.0) * d;
  int64_t wrapped = 0;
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
    wrapped += Scale(span.data() + i, end - i, Gain(k, level));
    i = end;
  }
  return wrapped;
}

namespace {

// Whole sums, a vector of samples at a time, in 32-bit lanes, which 2^14
// vectors cannot overflow (2^14 * 2^15 < 2^31), then carried into 64 bits.
struct Means16 {
  static constexpr bool kAvx512 = true;
  template <class Isa>
  ONDUL_SIMD_INLINE static Means Run(std::span<const int16_t> span) {
    constexpr int kLanes = 2 * Isa::kDoubles;  // samples per vector of 32-bit lanes
    using I32 = simd::Vector<int32_t, kLanes>;
    const int16_t* x = span.data();
    const std::size_t n = span.size();
    int64_t sum = 0, magnitude = 0;
    std::size_t i = 0;
    while (n - i >= kLanes) {
      const std::size_t block_end = i + kLanes * std::min<std::size_t>((n - i) / kLanes, 1 << 14);
      I32 s{}, m{};
      for (; i < block_end; i += kLanes) {
        const I32 v = simd::LoadWide16<Isa>(x + i);
        s += v;
        const I32 sign = v >> 31;  // all ones where v < 0
        m += (v ^ sign) - sign;
      }
      for (int l = 0; l < kLanes; ++l) sum += s[l], magnitude += m[l];
    }
    for (; i < n; ++i) {
      sum += x[i];
      magnitude += x[i] < 0 ? -int32_t{x[i]} : int32_t{x[i]};
    }
    return FromSums(sum, magnitude, n);
  }
};

// 16-bit lanes add with wrap-around, as WrapAdd does. The samples that the
// offset takes outside the 16-bit range lie beyond one limit, on the side
// away from its sign: one comparison a vector, its -1s subtracted from
// 16-bit lanes (CountLanes). Where the limit lies beyond every sample, all
// wrap or none.
struct Shift16 {
  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(std::span<int16_t> span, int32_t offset) {
    constexpr int kLanes = 4 * Isa::kDoubles;
    using U16 = simd::Vector<uint16_t, kLanes>;
    using I16 = simd::Vector<int16_t, kLanes>;
    const int16_t step = WrapToSample(offset);
    const U16 steps = simd::Splat<U16>(static_cast<uint16_t>(step));
    int16_t* x = span.data();
    const std::size_t n = span.size();
    const bool up = offset >= 0;
    const int64_t limit = up ? int64_t{INT16_MAX} - offset : int64_t{INT16_MIN} - offset;
    const bool all = up ? limit < INT16_MIN : limit > INT16_MAX;
    const I16 bound =
        simd::Splat<I16>(static_cast<int16_t>(std::clamp<int64_t>(limit, INT16_MIN, INT16_MAX)));
    std::size_t i = 0;
    // Two vectors a step, their masks added.
    const auto shift = [&](std::size_t j, auto up_side) {
      const U16 v = simd::Load<U16>(x + j), w = simd::Load<U16>(x + j + kLanes);
      simd::Store(x + j, v + steps);
      simd::Store(x + j + kLanes, w + steps);
      return up_side ? ((I16)v > bound) + ((I16)w > bound) : ((I16)v < bound) + ((I16)w < bound);
    };
    int64_t wrapped =
        up ? simd::CountLanes<I16, 2>(&i, n, 2 * kLanes,
                                      [&](std::size_t j) { return shift(j, std::true_type{}); })
           : simd::CountLanes<I16, 2>(&i, n, 2 * kLanes,
                                      [&](std::size_t j) { return shift(j, std::false_type{}); });
    if (i + kLanes <= n) {
      const U16 v = simd::Load<U16>(x + i);
      simd::Store(x + i, v + steps);
      wrapped -= simd::CountOf(up ? (I16)v > bound : (I16)v < bound);
      i += kLanes;
    }
    int64_t tail = 0;
    for (; i < n; ++i) {
      tail += ShiftWraps(x[i], offset);
      x[i] = WrapAdd(x[i], step);
    }
    return all ? static_cast<int64_t>(n) : wrapped + tail;
  }
};

// Scales n samples by an exact gain, a vector at a time while every product
// lies within 32 bits, where truncation and the low 16 bits are the whole
// conversion; from the first vector that does not, one at a time. Answers
// how many it stored wrapped.
template <class Isa>
ONDUL_SIMD_INLINE int64_t ScaleExactly(int16_t* x, std::size_t n, double gain) {
  using F64 = typename Isa::F64;
  using I32 = typename Isa::I32;
  constexpr std::size_t kLanes = Isa::kDoubles;
  const F64 g = simd::Splat<F64>(gain);
  I32 wrapped{};
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const F64 p = g * simd::LoadSamples<Isa>(x + i);
    if (simd::LaneBits(simd::Abs(p) < 0x1p31) != (1 << kLanes) - 1) break;
    const I32 values = simd::TruncToInt32<Isa>(p);
    wrapped -= simd::Outside16<Isa>(values);
    simd::StoreLow16<Isa>(x + i, values);
  }
  return simd::CountOf(wrapped) + Scale(x + i, n - i, gain);
}

// The span a block of up to 1024 samples at a time, without a branch per
// half-wave: one pass splits the block into runs of one sign class (zeros
// make runs of their own), summing and counting each; the levels and gains
// of the runs follow a vector at a time, e^(ln L * ln k) / L from the
// vector log and exp (their errors and the product's, some 2^-48 of the
// result, lie far inside the margin every product is checked against); a
// last pass scales every sample by the gain of its run (zeros stay zeros),
// checking each product and taking the exact gain of the run where it might
// truncate otherwise. A block ends before a run that goes on beyond it,
// which the next block starts with; a run longer than a block is measured
// and scaled on its own, by its exact gain. Sums of a block's runs fit 32
// bits, and as whole numbers equal the double sums. Products that wrap are
// counted in the lanes as they are converted, and a lane taken by the exact
// gain has its count put right.
struct Dynamics {
  // Without vector exp and log the baseline form is no faster than plain.
  static constexpr bool kBaseline = false;

  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(std::span<int16_t> span, double d) {
    using F64 = typename Isa::F64;
    using I32 = typename Isa::I32;
    constexpr std::size_t kLanes = Isa::kDoubles, kBlock = 1024;
    const double k = std::exp(1.0) * d;
    const F64 log_k = simd::Splat<F64>(std::log(k));
    int16_t* x = span.data();
    const std::size_t n = span.size();
    alignas(32) int32_t run_of[kBlock];
    alignas(32) int32_t sums[kBlock + kLanes], counts[kBlock + kLanes];
    alignas(32) double levels[kBlock + kLanes], gains[kBlock + kLanes], exact[kBlock + kLanes];
    I32 wrapped{};
    int64_t one_by_one = 0;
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
          one_by_one += ScaleExactly<Isa>(x + i, end - i, Gain(k, level));
          i = end;
          continue;
        }
        --runs;  // the last run waits for the next block
        done = length - static_cast<std::size_t>(count);
      }
      for (std::size_t r = runs; r < runs + kLanes; ++r) sums[r] = 0, counts[r] = 1;  // padding
      for (std::size_t r = 0; r < runs; r += kLanes) {
        const F64 total = simd::ToF64<Isa>(simd::Load<I32>(sums + r));
        const F64 many = simd::ToF64<Isa>(simd::Load<I32>(counts + r));
        // (sum / count) / (+-32767); runs of zeros take level 1, gain 1.
        const F64 scale = total < 0 ? simd::Splat<F64>(-kFullScale) : simd::Splat<F64>(kFullScale);
        const F64 level = total == 0 ? simd::Splat<F64>(1.0) : (total / many) / scale;
        simd::Store(levels + r, level);
        simd::Store(gains + r, simd::Exp<Isa>(simd::Log<Isa>(level) * log_k) / level);
        simd::Store(exact + r, F64{});  // 0: not computed yet
      }
      std::size_t j = 0;
      for (; j + kLanes <= done; j += kLanes) {
        const F64 g = simd::Gather<Isa>(gains, simd::Load<I32>(run_of + j));
        const F64 p = g * simd::LoadSamples<Isa>(b + j);
        const F64 t = simd::Truncate<Isa>(p);
        const int alike = simd::LaneBits(simd::TruncatesAlike(p, t, simd::Abs(p)));
        I32 values = simd::TruncToInt32<Isa>(t);
        wrapped -= simd::Outside16<Isa>(values);
        if (alike != (1 << kLanes) - 1) {
          for (std::size_t l = 0; l < kLanes; ++l) {
            if (alike >> l & 1) continue;
            const int32_t r = run_of[j + l];
            if (exact[r] == 0.0) exact[r] = Gain(k, levels[r]);
            const int64_t v = TruncToInt64(exact[r] * b[j + l]);
            one_by_one += Outside16(v) - Outside16(values[l]);  // the lane was counted
            values[l] = WrapToSample(v);
          }
        }
        simd::StoreLow16<Isa>(b + j, values);
      }
      for (; j < done; ++j) {
        const int32_t r = run_of[j];
        const double p = gains[r] * b[j];
        int64_t v;
        if (TruncatesAlike(p)) {
          v = static_cast<int32_t>(p);
        } else {
          if (exact[r] == 0.0) exact[r] = Gain(k, levels[r]);
          v = TruncToInt64(exact[r] * b[j]);
        }
        one_by_one += Outside16(v);
        b[j] = WrapToSample(v);
      }
      i += done;
    }
    return simd::CountOf(wrapped) + one_by_one;
  }
};

}  // namespace

Means MeasureMeans(std::span<const int16_t> span) {
  return simd::Pick<Means16>(MeasureMeansPlain)(span);
}

int64_t ShiftSamples(std::span<int16_t> span, int32_t offset) {
  return simd::Pick<Shift16>(ShiftSamplesPlain)(span, offset);
}

namespace {

using DynamicsPass = int64_t (*)(std::span<int16_t>, double);

// Spans shorter than this stay on the calling thread: at about 2 ns a
// sample, below it starting the workers (some 0.3 ms for 15) costs about as
// much as they save.
constexpr std::size_t kThreadedDynamics = std::size_t{1} << 19;
// On threads a part begins at the first place from a multiple of kPart
// samples on where no half-wave runs across, so each half-wave lies in one
// part, whole or cut where the span cuts it, and every part's result is
// that of the span's single pass.
constexpr std::size_t kPart = std::size_t{1} << 16;

// Whether no half-wave runs across the place before sample p (0 < p).
bool HalfWavesSplitAt(const int16_t* x, std::size_t p) {
  const int sign = Sign(x[p]);
  return sign == 0 || sign != Sign(x[p - 1]);
}

// False when the work memory cannot be had (nothing done then). The parts'
// boundaries are all found before any sample is stored, in the samples as
// they came; a half-wave longer than a part makes the parts it spans empty.
bool ApplyOnThreads(std::span<int16_t> span, double d, DynamicsPass pass, unsigned threads,
                    int64_t& wrapped) {
  const std::size_t n = span.size(), parts = (n + kPart - 1) / kPart;
  const WorkArray<std::size_t> begins(parts + 1);
  if (!begins) return false;
  std::size_t* const begin = begins.get();
  const int16_t* const x = span.data();
  begin[0] = 0;
  for (std::size_t part = 1; part < parts; ++part) {
    std::size_t p = std::max(part * kPart, begin[part - 1]);
    while (p < n && !HalfWavesSplitAt(x, p)) ++p;
    begin[part] = p;
  }
  begin[parts] = n;
  std::atomic<int64_t> total{0};
  threads::Team team(parts < threads ? static_cast<unsigned>(parts) : threads);
  team.Run(parts, [&](std::size_t part, unsigned) {
    const std::size_t b = begin[part], e = begin[part + 1];
    if (b < e) total.fetch_add(pass(span.subspan(b, e - b), d), std::memory_order_relaxed);
  });
  wrapped = total.load(std::memory_order_relaxed);
  return true;
}

}  // namespace

int64_t ApplyDynamics(std::span<int16_t> span, double d) {
  const DynamicsPass pass = simd::Pick<Dynamics>(ApplyDynamicsPlain);
  if (span.size() >= kThreadedDynamics) {
    const unsigned threads = threads::Count();
    int64_t wrapped = 0;
    if (threads > 1 && ApplyOnThreads(span, d, pass, threads, wrapped)) return wrapped;
  }
  return pass(span, d);
}

}  // namespace ondul::fx
