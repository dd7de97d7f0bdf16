// How far the fast gate's stored values can be from the definition's, and
// so where a frame must be recomputed.
//
// The fast gate feeds the inverse transform the same spectrum as the
// definition except in the kept bins that it synthesises by rotation
// (phase_rotation.h); all else (the chain of running phases, every gate
// decision, bins 0 and 2048) is the definition's exactly. The transform is
// the same computation on either spectrum, so for each output value y,
// with X, X' the two spectra and T the transform done without rounding:
//   |y - y'| <= rounding(X) + rounding(X') + |T(X - X')|.
//
// Assumption on libm: atan2, hypot, cos and sin are within 1 ulp (glibc
// 2.36 measured at most 0.520, 0.568, 0.516, 0.515 ulp over 2e7 values).
//
// Per kept bin, with |X|1 = |re| + |im| of the analysed value:
//   the definition: hypot, cos or sin and the product, 2.5 ulp per part
//     (modulus sqrt 2 2.5 2^-52)                          7.9e-16 |X|
//   the rotation's angle: the phase within 4.5e-16 (the vector estimate's
//     1.2e-16, or libm's 1 ulp of pi), the reduction 1e-17   4.6e-16 |X|
//   the rotation's cos and sin (1.4e-16) and its two products and sum
//     (2 2^-53 of |X|1), sqrt 2 for the modulus             5.1e-16 |X|1
//   together 1.76e-15: kBinError = 2e-15 per unit of |X|1.
// The transform (the packing step, then 11 radix-2 stages with twiddles of
// modulus below 1 + 1e-12): T maps a bin to the output with a gain below 2
// (the bin enters two packed values, each with weight (1 + |w|)/2), and the
// rounding of each butterfly, carried to an output by the exact stages
// after it, sums over the stages' ancestors of that output to at most
// 11 (2 + 2 sqrt 2) u (1 + 1e-11) sum |Z| for the packed values Z (sum |Z|
// <= 2.42 sum |X|1) plus 19.4 u sum |X|1 for the packing step itself:
// below 150 u sum |X|1; kTransformRounding states 300 u.
// With |X'|1 and |X|1 of the two spectra each below sqrt 2 |X|1 analysed:
//   |y - y'| <= (2 sqrt 2 kTransformRounding + 2 kBinError) S
// S the sum of |X|1 over the kept bins. A stored contribution is
// trunc(y w 32767) (two roundings, 2 u of it each side), so the definition's
// value lies within kFrameBound S w 32767 of the fast one.
#pragma once

namespace ondul::spectral {

inline constexpr double kUnitRoundoff = 0x1p-53;
inline constexpr double kBinError = 2e-15;
inline constexpr double kTransformRounding = 300 * kUnitRoundoff;
// (2 sqrt 2 kTransformRounding + 2 kBinError) = 9.8e-14, and the roundings
// of the stored product (below 1.3e-15): per unit of S and of the window's
// largest value times 32767.
inline constexpr double kFrameBound = 1.1e-13;

}  // namespace ondul::spectral
