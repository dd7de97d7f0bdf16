// Sample conversion shared by every function that computes samples.
#pragma once

#include <cstdint>

namespace ondul {

// Truncates toward zero to a signed 32-bit integer. A value outside that
// range (NaN included) gives INT32_MIN, as the processor's own conversion
// does, so that its low 16 bits, the stored sample, are 0.
inline int32_t TruncToInt32(double x) {
  if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
  return INT32_MIN;
}

// The low 16 bits of a whole number: two's-complement wrap-around, no clipping.
inline int16_t WrapToSample(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// A computed value as a stored sample: truncation toward zero, then wrap.
inline int16_t ToSample(double x) { return WrapToSample(TruncToInt32(x)); }

// 16-bit sum and difference with wrap-around (30000 + 10000 = -25536).
inline int16_t WrapAdd(int16_t a, int16_t b) { return WrapToSample(int32_t{a} + b); }
inline int16_t WrapSub(int16_t a, int16_t b) { return WrapToSample(int32_t{a} - b); }

}  // namespace ondul
