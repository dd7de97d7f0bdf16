// Level of a span: its mean, a DC shift, half-wave dynamics.
#pragma once

#include <cstdint>
#include <span>

namespace ondul::fx {

// The signed mean and the mean magnitude of a span, as fractions of full
// scale (the magnitude of -32768 is 32768).
struct Means {
  double signed_mean;
  double magnitude_mean;
};
Means MeasureMeans(std::span<const int16_t> span);

// Adds the low 16 bits of offset to every sample, with wrap-around. Answers
// how many samples the offset itself takes outside the 16-bit range (all of
// them for an offset beyond +-65535, which INT32_MIN is).
int64_t ShiftSamples(std::span<int16_t> span, int32_t offset);

// The offset that moves a mean to a target, both fractions of full scale,
// truncated toward zero (outside 32 bits: INT32_MIN, which shifts nothing).
int32_t OffsetToTarget(double mean, double target);

// Scales each half-wave (a run of samples of one sign; zeros belong to
// none) by L^ln(d), L its mean magnitude as a fraction of full scale:
// its level becomes L^(1 + ln d). d below 1 compresses, above 1 expands.
// Answers how many products it stored wrapped: outside the 16-bit range once
// truncated (outside 64 bits, or NaN, stores 0). A long span is split
// between half-waves and runs on threads::Count() threads, with the same
// result.
int64_t ApplyDynamics(std::span<int16_t> span, double d);

// The three passes one sample at a time, as defined, which the ones above
// equal on every input; those are vectorised on the active SIMD path.
Means MeasureMeansPlain(std::span<const int16_t> span);
int64_t ShiftSamplesPlain(std::span<int16_t> span, int32_t offset);
int64_t ApplyDynamicsPlain(std::span<int16_t> span, double d);

}  // namespace ondul::fx
