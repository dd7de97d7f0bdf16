// The synthesis of one kept bin without cos and sin of its running phase.
//
// A bin (re, im) of magnitude m and phase phi (re + i im = m e^(-i phi))
// leaves the definition as m (cos P, -sin P), P its running phase: that is
// (re + i im) e^(-i theta) with theta = P - phi. The gate's scales cancel,
// so theta is a multiple of 2 pi plus a small angle (the net wraps times
// 2 pi - 6.2831853, and the rounding the running phase has gathered):
// reduced by a three-part 2 pi, its cos and sin are short series.
#pragma once

#include <cstdint>

#include "core/simd.h"

namespace ondul::spectral {

// 2 pi as two parts: the first with 33 significant bits (so that its
// product by a whole number below 2^20 is exact), then the rest (2 pi less
// both is 1.4e-26).
inline constexpr double kTwoPiA = 6.2831853069365025;
inline constexpr double kTwoPiB = 2.430840202602477e-10;
inline constexpr double kInverseTwoPi = 0.15915494309189535;

// Running phases up to this size reduce exactly (fewer than 2^20 turns);
// the series serve angles up to kSeriesReach.
inline constexpr double kRunningReach = 6.0e6;
inline constexpr double kSeriesReach = 1.0 / 32;

// Error of the reduced angle: t1 = P - n A is exact (a multiple of 2^-51
// below 4 when n != 0), then two roundings below 0.5 ulp of 0.034 and the
// dropped rest of 2 pi (below 2^20 1.5e-26).
inline constexpr double kReductionError = 1e-17;
// cos and sin of an angle up to 1/32 by their series to the 6th and 7th
// power: truncation below 2.4e-17 (cos) and 2e-19 (sin), rounding below
// 1.11e-16 (cos, near 1) and 3e-18 (sin).
inline constexpr double kSeriesError = 1.4e-16;

// Whole numbers of |x| < 2^51, rounded to nearest: the sum and difference
// with 1.5 2^52 round there.
template <class V>
ONDUL_SIMD_INLINE V RoundToWhole(V x) {
  const V magic = simd::Splat<V>(6755399441055744.0);
  return (x + magic) - magic;
}

// out = (re + i im) e^(-i (running - phase)), lane by lane, where it is in
// reach; answers the lanes that are not (then out is not to be used).
template <class Isa, class V = typename Isa::F64, class M = typename Isa::M64>
ONDUL_SIMD_INLINE M RotateByPhase(V re, V im, V running, V phase, V& out_re, V& out_im) {
  const V turns = RoundToWhole((running - phase) * kInverseTwoPi);
  const V first = running - turns * kTwoPiA;
  const V theta = (first - phase) - turns * kTwoPiB;
  const M far = (simd::Abs(running) >= kRunningReach) | (simd::Abs(theta) >= kSeriesReach);
  const V q = theta * theta;
  const V c = 1.0 + q * (-0.5 + q * (1.0 / 24 + q * (-1.0 / 720 + q * (1.0 / 40320))));
  const V s =
      theta + (theta * q) * (-1.0 / 6 + q * (1.0 / 120 + q * (-1.0 / 5040 + q * (1.0 / 362880))));
  out_re = re * c + im * s;
  out_im = im * c - re * s;
  return far;
}

}  // namespace ondul::spectral
