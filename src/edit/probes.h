// Measures over a run of samples, for WavPeak and WavSeek.
#pragma once

#include <cstdint>
#include <span>

namespace ondul::edit {

// The largest magnitude in the run, in 32-bit arithmetic (-32768 counts as
// 32768); 0 for an empty or all-zero run.
int32_t LargestMagnitude(std::span<const int16_t> run);

// The position just after the first sample whose magnitude is strictly
// greater than limit, or the run's length when there is none.
int32_t PositionAfterFirstAbove(std::span<const int16_t> run, int32_t limit);

}  // namespace ondul::edit
