// Sample-by-sample product of two spans (a ring modulator).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ondul::fx {

// For i from 0 to n - 1: first[i] = first[i] * second[i] / 32767, truncated
// toward zero and wrapped. The spans may overlap; each pair is read before
// its product is stored, in ascending order. Vectorised on the active SIMD
// path, with the same results as MultiplySpansPlain, one pair at a time.
void MultiplySpans(int16_t* first, const int16_t* second, std::size_t n);
void MultiplySpansPlain(int16_t* first, const int16_t* second, std::size_t n);

}  // namespace ondul::fx
