// -atan2(im, re) for vectors of bins, without libm, to a proven absolute
// error: the vocoder's fast gate uses it to know, within a few units in the
// last place, the phase that libm's atan2 gives.
//
// The angle is reduced to t = min/max of |re| and |im| (t <= 1/2), or to
// t = (min - max)/(min + max) (-1/3 <= t <= 0) above that, so that
// atan(t) = t + t s p(s), s = t^2 <= 1/4, with p a polynomial of degree 11
// (Chebyshev-fitted, within 1.5e-17 |t| of the exact atan). The octant's
// multiple of pi/4 is added as a sum of two doubles, and the result left
// unrounded as hi + lo.
//
// Error of hi + lo against the exact angle, each as the worst case:
//   the quotient t: min / max is rounded once (2^-53 |t|, t <= 1/2), and
//     (min - max)/(min + max) twice (min - max is exact there, min > max/2):
//     2^-52 |t| with |t| <= 1/3                                  <= 7.41e-17
//   the polynomial: 1.5e-17 |t|                                  <= 0.75e-17
//   t s p(s) as computed: the rounding of p (|dp| <= 0.56 u: its two
//     largest terms by Horner's rule, the rest below s^2 = 1/16), then
//     three products (3 u of a term below 0.042)                 <= 2.2e-17
//   the sum with the octant: hi is rounded, its error recovered exactly
//     (|octant| >= pi/4 > |t|, or octant 0); the small terms are added
//     with two roundings below 0.5 ulp of 0.042 each             <= 0.7e-17
//   the octant's own two-part constant                           <= 1e-32
// Total below 1.07e-16; kPhaseEstimateError states 1.2e-16, and a test
// checks it against atan2l over random and edge values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/simd.h"

namespace ondul::spectral {

inline constexpr double kPhaseEstimateError = 1.2e-16;

// The octants' multiples of pi/4 as double + remainder.
inline constexpr double kQuarterPiHi = 0.7853981633974483, kQuarterPiLo = 3.061616997868383e-17;
inline constexpr double kHalfPiHi = 1.5707963267948966, kHalfPiLo = 6.123233995736766e-17;
inline constexpr double kThreeQuarterPiHi = 2.356194490192345,
                        kThreeQuarterPiLo = 9.184850993605148e-17;
inline constexpr double kPiHi = 3.141592653589793, kPiLo = 1.2246467991473532e-16;

// p(s), highest power first: atan(t) = t + t s p(t^2) on |t| <= 1/2.
inline constexpr double kAtanSeries[] = {
    0.011152894950613569, -0.02895350394168435, 0.042835777251509506, -0.05157515912098413,
    0.05866496687151108,  -0.06665052848918794, 0.07692198450618251,  -0.09090904370279064,
    0.11111110990138587,  -0.1428571428410627,  0.199999999999916,    -0.33333333333333326};

// One double as a vector path of one lane, for the scalar uses of the
// vector code.
struct OneLane {
  static constexpr int kDoubles = 1;
  static constexpr bool kFused = false;
  using F64 = simd::Vector<double, 1>;
  using M64 = simd::Vector<int64_t, 1>;
};

// a * b + c: rounded once where the path has a fused multiply-add.
template <class Isa, class V = typename Isa::F64>
ONDUL_SIMD_INLINE V MulAdd(V a, V b, V c) {
  if constexpr (Isa::kFused) {
    return simd::Fma<Isa>(a, b, c);
  } else {
    return a * b + c;
  }
}

// hi + lo = -atan2(im, re) within kPhaseEstimateError, for finite values,
// not both zero, lane by lane.
template <class Isa, class V = typename Isa::F64, class M = typename Isa::M64>
ONDUL_SIMD_INLINE void EstimatePhase(V re, V im, V& hi, V& lo) {
  const M sign = simd::Splat<M>(INT64_MIN);
  const V ax = (V)((M)re & ~sign), ay = (V)((M)im & ~sign);
  const M swap = ay > ax;  // the angle from the imaginary axis
  const V least = swap ? ax : ay, most = swap ? ay : ax;
  const M big = least > most * 0.5;
  const V t = (big ? least - most : least) / (big ? least + most : most);
  const V s = t * t;
  // p = a0 + s (a1 + s q(s)): q by Estrin's scheme for a short chain of
  // dependent steps, the two largest terms last, as Horner rounds them.
  constexpr std::size_t top = sizeof kAtanSeries / sizeof kAtanSeries[0] - 1;
  const auto a = [](std::size_t k) { return simd::Splat<V>(kAtanSeries[top - k]); };
  const V s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
  const V e0 = MulAdd<Isa>(a(3), s, a(2)), e1 = MulAdd<Isa>(a(5), s, a(4));
  const V e2 = MulAdd<Isa>(a(7), s, a(6)), e3 = MulAdd<Isa>(a(9), s, a(8));
  const V e4 = MulAdd<Isa>(a(11), s, a(10));
  const V q =
      MulAdd<Isa>(e4, s8, MulAdd<Isa>(MulAdd<Isa>(e3, s2, e2), s4, MulAdd<Isa>(e1, s2, e0)));
  const V p = MulAdd<Isa>(MulAdd<Isa>(q, s, a(1)), s, a(0));
  const V small = (t * s) * p;
  // The octant: atan(t) lies in [0, pi/4] from 0 (or pi/4 when big), turned
  // to pi/2 - it by swap and to pi - it for a negative real part.
  const M left = re < 0.0;
  const V octant_hi =
      big ? (left ? simd::Splat<V>(kThreeQuarterPiHi) : simd::Splat<V>(kQuarterPiHi))
          : (swap ? simd::Splat<V>(kHalfPiHi) : (left ? simd::Splat<V>(kPiHi) : V{}));
  const V octant_lo =
      big ? (left ? simd::Splat<V>(kThreeQuarterPiLo) : simd::Splat<V>(kQuarterPiLo))
          : (swap ? simd::Splat<V>(kHalfPiLo) : (left ? simd::Splat<V>(kPiLo) : V{}));
  const M flip = (swap ^ left) & sign;
  const V signed_t = (V)((M)t ^ flip), signed_small = (V)((M)small ^ flip);
  const V sum = octant_hi + signed_t;
  const V rest = ((octant_hi - sum) + signed_t) + (signed_small + octant_lo);
  // atan2 takes the sign of im; the phase is its negation.
  const M negate = ~(M)im & sign;
  hi = (V)((M)sum ^ negate);
  lo = (V)((M)rest ^ negate);
}

}  // namespace ondul::spectral
