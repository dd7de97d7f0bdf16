// Samples and the constants they are computed with, named once: every
// function that computes samples takes its rate, its full scale, its pi and
// its conversions from here.
#pragma once

#include <cstdint>

namespace ondul {

// Every frequency is computed for this rate, whatever rate the material was
// recorded at; it is also the rate of every file written.
inline constexpr int32_t kSampleRateInt = 44100;
inline constexpr double kSampleRate = kSampleRateInt;

// The sample value of an amplitude of 1, as a real and as a whole number
// (for the products that divide by it in whole numbers).
inline constexpr double kFullScale = 32767.0;
inline constexpr int32_t kFullScaleInt = 32767;

// Pi and 2 pi, each in the form its computations have always used.
// The doubles nearest to them: the filters and the FFT tables.
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
// 2 pi rounded to single precision, slightly above the true value: the
// phase step of the tone oscillators.
inline constexpr double kTwoPiSingle = 6.2831854820251465;
// The short decimal values of the packed FFT and the phase analysis.
inline constexpr double kPiShort = 3.141592654;
inline constexpr double kTwoPiShort = 6.2831853;

// Conversion of computed values into samples: truncation toward zero, then
// the low 16 bits. No stored sample is clipped or saturated.

// Truncates toward zero to a signed 32-bit integer. A value outside that
// range (NaN included) gives INT32_MIN, as the processor's own conversion
// does, so that its low 16 bits, the stored sample, are 0.
inline int32_t TruncToInt32(double x) {
  if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
  return INT32_MIN;
}

// The same to 64 bits; outside that range (NaN included) INT64_MIN, whose
// low 16 bits are 0 as well.
inline int64_t TruncToInt64(double x) {
  if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return static_cast<int64_t>(x);
  return INT64_MIN;
}

// The low 16 bits of a whole number: two's-complement wrap-around, no clipping.
inline int16_t WrapToSample(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// A computed value as a stored sample: truncation toward zero, then wrap.
inline int16_t ToSample(double x) { return WrapToSample(TruncToInt32(x)); }

// 16-bit sum and difference with wrap-around (30000 + 10000 = -25536).
inline int16_t WrapAdd(int16_t a, int16_t b) { return WrapToSample(int32_t{a} + b); }
inline int16_t WrapSub(int16_t a, int16_t b) { return WrapToSample(int32_t{a} - b); }

// Whether a whole number lies outside -32768..32767, so that keeping its low
// 16 bits changes it: a sample stored so is one WavOverflows counts.
inline bool Outside16(int64_t v) { return static_cast<uint64_t>(v) + 32768u > 65535u; }
inline bool Outside16(int32_t v) { return static_cast<uint32_t>(v) + 32768u > 65535u; }

// ToSample, adding 1 to wrapped when the value stored is not the truncated
// one: outside the 16-bit range, or outside 32 bits or NaN (stored as 0).
inline int16_t ToSample(double x, int64_t& wrapped) {
  const int32_t whole = TruncToInt32(x);
  wrapped += Outside16(whole);
  return WrapToSample(whole);
}

// WrapAdd, adding 1 to wrapped when the sum wrapped.
inline int16_t WrapAdd(int16_t a, int16_t b, int64_t& wrapped) {
  const int32_t sum = int32_t{a} + b;
  wrapped += Outside16(sum);
  return WrapToSample(sum);
}

// Whether truncating p toward zero gives the same as truncating any value
// within |p| * 2^-36 of it, and |p| < 2^31: there an exact result and one
// from a computation whose error is some 2^-50 of its size truncate alike.
inline bool TruncatesAlike(double p) {
  const double size = p < 0 ? -p : p;
  if (!(size < 0x1p31)) return false;
  const double t = static_cast<double>(static_cast<int32_t>(p));
  const double fraction = p - t < 0 ? t - p : p - t, margin = size * 0x1p-36;
  return fraction >= margin && fraction + margin < 1.0;
}

}  // namespace ondul
