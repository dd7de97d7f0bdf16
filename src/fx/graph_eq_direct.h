// The equaliser's filter in direct form: the definition every faster way of
// filtering must reproduce on every sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ondul::fx {

// Output q of the filter h over the samples x (x[0] the first of the span;
// samples before it count as 0): Σ h[m]·x[q − m] for m from 0 to the smaller
// of q and h.size() − 1, summed in that order in double precision, each
// product rounded before it is added.
double DirectOutput(std::span<const double> h, const int16_t* x, std::size_t q);

// Filters the span in place in direct form, from its last sample back to its
// first, so that every output reads samples not yet overwritten; each value
// is truncated toward zero and its low 16 bits stored. Answers how many
// were stored wrapped: truncated outside the 16-bit range (outside 32 bits,
// or NaN, stores 0).
int64_t FilterDirect(std::span<int16_t> x, std::span<const double> h);

}  // namespace ondul::fx
