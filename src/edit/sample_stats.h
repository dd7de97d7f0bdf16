// The levels of a run of samples that WavStats reports, measured in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ondul::edit {

// Exact whole sums and extremes of a run: the sum of squares of at most 2^31
// samples of magnitude at most 2^15 stays below 2^61. An empty run gives 0
// everywhere.
struct SampleStats {
  int32_t min = 0;
  int32_t max = 0;
  int64_t sum = 0;
  uint64_t sum_of_squares = 0;
  int64_t full_scale = 0;  // samples equal to -32768 or 32767
  bool operator==(const SampleStats&) const = default;
};

// On the active SIMD path; the plain form, one sample at a time, is the
// reference that every path equals.
SampleStats MeasureStats(std::span<const int16_t> run);
SampleStats MeasureStatsPlain(std::span<const int16_t> run);

// The levels of a run of count samples (count above 0) as fractions of full
// scale (32767): the largest magnitude (-32768 counts as 32768), the root of
// the mean square and the mean; and the first two in dB (20 log10), -inf for
// a level of 0.
struct Levels {
  double peak;
  double rms;
  double dc;
  double peak_db;
  double rms_db;
};
Levels LevelsOf(const SampleStats& stats, std::size_t count);

}  // namespace ondul::edit
