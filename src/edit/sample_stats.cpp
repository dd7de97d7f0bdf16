#include "edit/sample_stats.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/sample.h"
#include "core/simd.h"

namespace ondul::edit {
namespace {

// Extremes start beyond every sample, so that the first one sets both.
constexpr SampleStats kStart{INT16_MAX, INT16_MIN, 0, 0, 0};

ONDUL_SIMD_INLINE void Add(SampleStats& s, int16_t x) {
  s.min = x < s.min ? x : s.min;
  s.max = x > s.max ? x : s.max;
  s.sum += x;
  s.sum_of_squares += static_cast<uint64_t>(int32_t{x} * x);
  s.full_scale += x == INT16_MIN || x == INT16_MAX;
}

// A vector of samples at a time in 16-bit lanes: extremes and full-scale
// counts lane by lane, sums of pairs in 32-bit lanes, squares in 64-bit
// ones. A block of 2^14 vectors overflows no lane (at most 2^14 counts,
// sums of at most 2^14 * 2^16), and is then carried into the totals.
struct Stats16 {
  static constexpr bool kAvx512 = true;
  template <class Isa>
  ONDUL_SIMD_INLINE static SampleStats Run(std::span<const int16_t> run) {
    constexpr int kLanes = 4 * Isa::kDoubles;  // samples per vector
    constexpr std::size_t kBlock = std::size_t{1} << 14;
    using I16 = simd::Vector<int16_t, kLanes>;
    using I32 = simd::Vector<int32_t, kLanes / 2>;
    using U64 = simd::Vector<uint64_t, kLanes / 4>;
    const int16_t* x = run.data();
    const std::size_t n = run.size();
    SampleStats s = kStart;
    I16 low = simd::Splat<I16>(int16_t{INT16_MAX}), high = simd::Splat<I16>(int16_t{INT16_MIN});
    std::size_t i = 0;
    while (n - i >= kLanes) {
      const std::size_t end = i + kLanes * std::min((n - i) / kLanes, kBlock);
      I32 sums{};
      I16 fulls{};
      U64 squares{};
      for (; i < end; i += kLanes) {
        const I16 v = simd::Load<I16>(x + i);
        low = simd::Min16(v, low);
        high = simd::Max16(v, high);
        fulls = simd::CountEqual16(fulls, v, INT16_MAX, INT16_MIN);
        sums += simd::SumPairs16(v);
        squares = simd::AddSquares16(squares, v);
      }
      for (int l = 0; l < kLanes / 2; ++l) s.sum += sums[l];
      for (int l = 0; l < kLanes; ++l) s.full_scale += fulls[l];
      for (int l = 0; l < kLanes / 4; ++l) s.sum_of_squares += squares[l];
    }
    for (int l = 0; l < kLanes; ++l) {
      s.min = std::min<int32_t>(s.min, low[l]);
      s.max = std::max<int32_t>(s.max, high[l]);
    }
    for (; i < n; ++i) Add(s, x[i]);
    return n == 0 ? SampleStats{} : s;
  }
};

double Decibels(double level) {
  return level > 0 ? 20 * std::log10(level) : -HUGE_VAL;
}

}  // namespace

SampleStats MeasureStatsPlain(std::span<const int16_t> run) {
  SampleStats s = kStart;
  for (const int16_t x : run) Add(s, x);
  return run.empty() ? SampleStats{} : s;
}

SampleStats MeasureStats(std::span<const int16_t> run) {
  return simd::Pick<Stats16>(MeasureStatsPlain)(run);
}

Levels LevelsOf(const SampleStats& stats, std::size_t count) {
  const double n = static_cast<double>(count);
  Levels levels{};
  levels.peak = std::max(stats.max, -stats.min) / kFullScale;
  levels.rms = std::sqrt(static_cast<double>(stats.sum_of_squares) / n) / kFullScale;
  // As WavAvg's mean, to the last bit.
  levels.dc = (static_cast<double>(stats.sum) / n) / kFullScale;
  levels.peak_db = Decibels(levels.peak);
  levels.rms_db = Decibels(levels.rms);
  return levels;
}

}  // namespace ondul::edit
