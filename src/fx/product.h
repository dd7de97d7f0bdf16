// Sample-by-sample product of two spans (a ring modulator).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ondul::fx {

// For i from 0 to n - 1: first[i] = first[i] * second[i] / 32767, truncated
// toward zero and wrapped. The spans may overlap; each pair is read before
// its product is stored, in ascending order. Vectorised on the active SIMD
// path, with the same results as MultiplySpansPlain, one pair at a time.
// Both answer how many products were stored wrapped: -32768 times -32768
// or -32767 gives 32769 or 32768, the only quotients outside the range.
int64_t MultiplySpans(int16_t* first, const int16_t* second, std::size_t n);
int64_t MultiplySpansPlain(int16_t* first, const int16_t* second, std::size_t n);

}  // namespace ondul::fx
