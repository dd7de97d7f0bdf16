#include "spectral/bit_reversed_fft.h"

#include <cstring>
#include <type_traits>

#include "core/sample.h"
#include "core/simd.h"
#include "spectral/packed_real_fft.h"

namespace ondul::spectral {
namespace {

using v2d = double __attribute__((vector_size(16)));

std::size_t Reverse(std::size_t v, std::size_t bits) {
  std::size_t r = 0;
  for (std::size_t b = 0; b < bits; ++b) r |= ((v >> b) & 1u) << (bits - 1 - b);
  return r;
}

// One stage's twiddles, generated exactly as ComplexFft generates them.
void StageTwiddles(std::size_t half, bool forward, double* out) {
  const double mmax = static_cast<double>(2 * half);
  const TwiddleStep step(forward ? kTwoPiShort / mmax : kTwoPiShort / -mmax);
  double wr = 1.0, wi = 0.0;
  for (std::size_t m = 0; m < half; ++m) {
    out[2 * m] = wr;
    out[2 * m + 1] = wi;
    step.Advance(wr, wi);
  }
}

void PackTwiddles(bool forward, double* out) {
  const double theta = kPiShort / static_cast<double>(kFastBins);
  const TwiddleStep step(forward ? theta : -theta);
  double wr = 1.0, wi = 0.0;
  for (std::size_t i = 0; i <= kFastBins / 2; ++i) {
    out[2 * i] = wr;
    out[2 * i + 1] = wi;
    step.Advance(wr, wi);
  }
}

// One step of the packing loop of PackedRealFft, as it stands: a and b are
// bins i and N - i (for i = 0, the stand-ins for bin N); the stores are in
// the plain order, so where a and b are one place the later ones win.
inline void PackStep(double& ar, double& ai, double& br, double& bi, double wr, double wi,
                     double c2) {
  const double h1r = 0.5 * (ar + br);
  const double h1i = 0.5 * (ai - bi);
  const double h2r = -c2 * (ai + bi);
  const double h2i = c2 * (ar - br);
  ar = h1r + wr * h2r - wi * h2i;
  ai = h1i + wr * h2i + wi * h2r;
  br = h1r - wr * h2r + wi * h2i;
  bi = -h1i + wr * h2i + wi * h2r;
}

}  // namespace

void BuildFastFftTables(FastFftTables& tables) {
  double natural[2 * kFastBins];
  for (std::size_t s = 0; s < kFastStages; ++s) {
    const std::size_t half = std::size_t{1} << s, base = 2 * (half - 1);
    StageTwiddles(half, false, tables.inverse_stage + base);
    StageTwiddles(half, true, natural);
    for (std::size_t t = 0; t < half; ++t) {
      const std::size_t m = Reverse(t, s);
      tables.forward_stage[base + 2 * t] = natural[2 * m];
      tables.forward_stage[base + 2 * t + 1] = natural[2 * m + 1];
    }
  }
  PackTwiddles(true, tables.forward_pack);
  PackTwiddles(false, tables.inverse_pack);
  for (std::size_t k = 0; k < kFastBins; ++k) {
    tables.slot_of_bin[k] = static_cast<uint16_t>(Reverse(k, kFastStages));
    tables.offset_of_bin[k] = static_cast<uint16_t>(SlotOffset(tables.slot_of_bin[k]));
  }
  for (std::size_t half = 2; half < kFastBins; half *= 2) {
    const double* const from = tables.inverse_stage + 2 * (half - 1);
    double* const to = tables.inverse_spread + 4 * (half - 2);
    for (std::size_t m = 0; m < half; m += 2)
      for (std::size_t j = 0; j < 4; ++j) {
        to[4 * m + j] = from[2 * m + 2 * (j / 2)];
        to[4 * m + 4 + j] = from[2 * m + 2 * (j / 2) + 1];
      }
  }
  // Copies, entry for entry, of the twiddles the scalar quads take.
  const double* const last = tables.forward_stage + 2 * (kFastBins / 2 - 1);
  for (std::size_t k = 1; k < kFastBins / 4; ++k) {
    const std::size_t low = tables.slot_of_bin[k], high = tables.slot_of_bin[kFastBins - k] - 1u;
    const std::size_t mid = kFastBins / 2 - k;
    const auto spread = [](const double* w0, const double* w1, double* to) {
      for (std::size_t j = 0; j < 2; ++j) {
        to[4 * j] = to[4 * j + 1] = w0[j];
        to[4 * j + 2] = to[4 * j + 3] = w1[j];
      }
    };
    double* const f = tables.forward_quad + 16 * k;
    spread(last + low, last + high, f);
    spread(tables.forward_pack + 2 * k, tables.forward_pack + 2 * mid, f + 8);
    spread(tables.inverse_pack + 2 * k, tables.inverse_pack + 2 * mid, tables.inverse_quad + 8 * k);
  }
}

namespace {

using v4d = double __attribute__((vector_size(32)));
using v2m = long long __attribute__((vector_size(16)));
using v4m = long long __attribute__((vector_size(32)));

// (a0 - b0, a1 + b1, a2 - b2, a3 + b3), each rounded once: one add-subtract
// instruction once compiled for AVX2.
[[gnu::always_inline]] inline v4d AddSub(v4d a, v4d b) {
  return __builtin_shufflevector(a - b, a + b, 0, 5, 2, 7);
}

// (a, b) in every complex lane.
template <class V>
[[gnu::always_inline]] inline V Signs(double a, double b) {
  if constexpr (sizeof(V) == 16)
    return V{a, b};
  else
    return V{a, b, a, b};
}

// Vectors of C complex values (C = 1: v2d, C = 2: v4d).
template <class V, int C>
struct Lanes {
  [[gnu::always_inline]] static V Load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static void Store(double* p, V v) { std::memcpy(p, &v, sizeof v); }
  [[gnu::always_inline]] static V Swap(V b) {
    if constexpr (C == 1)
      return __builtin_shufflevector(b, b, 1, 0);
    else
      return __builtin_shufflevector(b, b, 1, 0, 3, 2);
  }
  // One twiddle (re, im) for every lane: (wr...), and (-wi, wi, ...) for
  // SSE2, (wi...) for AVX2, whose add-subtract applies the sign.
  [[gnu::always_inline]] static void Broadcast(const double* tw, V& wr, V& wis) {
    // A broadcast: 0.0 + tw[0] would cost an addition and make -0.0 0.0.
    wr = Signs<V>(tw[0], tw[0]);
    if constexpr (C == 1)
      wis = V{-tw[1], tw[1]};
    else
      wis = Signs<V>(tw[1], tw[1]);
  }
  // x[i] + t and x[j] - t, t = x[j] times the twiddle, rounded as the plain
  // transform rounds each part (a - c equals a + (-c), and -1 times is exact).
  [[gnu::always_inline]] static void Butterfly(V& top, V& bottom, V wr, V wis) {
    Butterflies<1>(&top, &bottom, &wr, &wis);
  }
  // U independent butterflies, step by step.
  template <int U>
  [[gnu::always_inline]] static void Butterflies(V* top, V* bottom, const V* wr, const V* wis) {
    V t[U];
    for (int u = 0; u < U; ++u) {
      if constexpr (C == 1)
        t[u] = wr[u] * bottom[u] + wis[u] * Swap(bottom[u]);
      else
        t[u] = AddSub(wr[u] * bottom[u], wis[u] * Swap(bottom[u]));
    }
    for (int u = 0; u < U; ++u) {
      bottom[u] = top[u] - t[u];
      top[u] = top[u] + t[u];
    }
  }
};

// The same step on bins i (a) and N - i (b) as (re, im) vectors, one or two
// pairs of bins at once, each part rounded as in PackStep (a - c is
// a + (-c); sign flips are exact). wr and wi: each lane's twiddle.
// The sign flips are taken as exclusive-ors of the sign bit, bit for bit
// the products by -1 and 1 they stand for, off the multipliers.
template <class V>
[[gnu::always_inline]] inline V FlipSigns(V v, V signs) {
  using M = std::conditional_t<sizeof(V) == 16, v2m, v4m>;
  return (V)((M)v ^ (M)signs);
}

// U independent steps (a[u], b[u]) with the twiddles (wr[u], wi[u]), each
// line taken for all of them before the next, so that the processor finds
// independent work where one step waits on its own results.
template <class V, int C, int U = 1>
[[gnu::always_inline]] inline void PackPair(V* a, V* b, const V* wr, const V* wi, double c2) {
  using L = Lanes<V, C>;
  const V c = Signs<V>(-c2, c2);
  const V flip_im = Signs<V>(0.0, -0.0), flip_re = Signs<V>(-0.0, 0.0);
  V b_flipped[U], h1[U], h2[U], h2_swapped[U];
  for (int u = 0; u < U; ++u) b_flipped[u] = FlipSigns(b[u], flip_im);
  for (int u = 0; u < U; ++u) h1[u] = 0.5 * (a[u] + b_flipped[u]);
  // h2 = c (swap(a) + swap(b) flip_im), taken as the swap of swap(c) (a +
  // b flip_re): the same products and sums, lane for lane, one shuffle
  // rather than three; a + b flip_re is a - b flip_im, to the bit.
  for (int u = 0; u < U; ++u) h2_swapped[u] = L::Swap(c) * (a[u] - b_flipped[u]);
  for (int u = 0; u < U; ++u) h2[u] = L::Swap(h2_swapped[u]);
  for (int u = 0; u < U; ++u)
    a[u] = h1[u] + wr[u] * h2[u] + FlipSigns(wi[u], flip_re) * h2_swapped[u];
  for (int u = 0; u < U; ++u)
    b[u] = FlipSigns(h1[u], flip_im) + FlipSigns(wr[u] * h2[u], flip_re) + wi[u] * h2_swapped[u];
}

template <class V, int C>
[[gnu::always_inline]] inline void PackPair(V& a, V& b, V wr, V wi, double c2) {
  PackPair<V, C>(&a, &b, &wr, &wi, c2);
}

// The last forward stage pairs slots 2t and 2t + 1, which hold bins k and
// k + 1024 (k the bit reversal of 2t); the packing step pairs bin k with
// 2048 - k and bin k + 1024 with 1024 - k, which sit in the slot pair of bin
// 1024 - k. So the stage and the packing step go together over quads of
// two slot pairs, one quad for each k from 1 to 511, with slots 0 to 3
// (bins 0, 1024, 2048, 512 and 1536) apart. Forward: the stage, then the
// packing; inverse: the packing, then the first stage (whose twiddle is 1).
template <bool kForward>
[[gnu::always_inline]] inline void Quad(double* x, const FastFftTables& t, std::size_t k) {
  using L = Lanes<v2d, 1>;
  const double* const stage =
      kForward ? t.forward_stage + 2 * (kFastBins / 2 - 1) : t.inverse_stage;
  const double* const pack = kForward ? t.forward_pack : t.inverse_pack;
  const double c2 = kForward ? -0.5 : 0.5;
  constexpr std::size_t kMid = kFastBins / 2;
  const std::size_t low = t.slot_of_bin[k], high = t.slot_of_bin[kFastBins - k] - 1u;
  // low is even: both slots in one run.
  double *const lo = x + SlotOffset(low), *const hi = x + SlotOffset(high);
  v2d b0 = L::Load(lo), b1 = L::Load(lo + 2), b2 = L::Load(hi), b3 = L::Load(hi + 2);
  v2d wr, wis;
  if (kForward) {
    L::Broadcast(stage + low, wr, wis);
    L::Butterfly(b0, b1, wr, wis);
    L::Broadcast(stage + high, wr, wis);
    L::Butterfly(b2, b3, wr, wis);
  }
  const v2d pr = Signs<v2d>(pack[2 * k], pack[2 * k]);
  const v2d pi = Signs<v2d>(pack[2 * k + 1], pack[2 * k + 1]);
  const v2d qr = Signs<v2d>(pack[2 * (kMid - k)], pack[2 * (kMid - k)]);
  const v2d qi = Signs<v2d>(pack[2 * (kMid - k) + 1], pack[2 * (kMid - k) + 1]);
  PackPair<v2d, 1>(b0, b3, pr, pi, c2);
  PackPair<v2d, 1>(b2, b1, qr, qi, c2);
  if (!kForward) {
    L::Broadcast(stage, wr, wis);
    L::Butterfly(b0, b1, wr, wis);
    L::Butterfly(b2, b3, wr, wis);
  }
  L::Store(lo, b0);
  L::Store(lo + 2, b1);
  L::Store(hi, b2);
  L::Store(hi + 2, b3);
}

// The quads of k[0] to k[U - 1] with AVX2, one quad per vector set: lo
// holds the slot pair of bins k and k + 1024, hi that of bins 1024 - k and
// 2048 - k, each one 256-bit access. The stage pairs lo's halves and hi's
// halves, the packing k with 2048 - k and 1024 - k with 1024 + k:
// (lo.0, hi.0) against (lo.1, hi.1), then against (hi.1, lo.1).
template <bool kForward, int U>
[[gnu::always_inline]] inline void QuadsAvx2(double* x, const FastFftTables& t,
                                             const std::size_t (&k)[U]) {
  using L = Lanes<v4d, 2>;
  double *lo[U], *hi[U];
  v4d tops[U], bottoms[U], crossed[U], wr[U], wi[U];
  for (int u = 0; u < U; ++u) {
    lo[u] = x + t.offset_of_bin[k[u]];
    hi[u] = x + t.offset_of_bin[kFastBins - k[u]] - 2;  // the even slot before
  }
  for (int u = 0; u < U; ++u) {
    const v4d a = L::Load(lo[u]), b = L::Load(hi[u]);
    tops[u] = __builtin_shufflevector(a, b, 0, 1, 4, 5);
    if constexpr (kForward)
      bottoms[u] = __builtin_shufflevector(a, b, 2, 3, 6, 7);
    else
      crossed[u] = __builtin_shufflevector(a, b, 6, 7, 2, 3);
  }
  if constexpr (kForward) {
    for (int u = 0; u < U; ++u) {
      wr[u] = L::Load(t.forward_quad + 16 * k[u]);
      wi[u] = L::Load(t.forward_quad + 16 * k[u] + 4);
    }
    L::template Butterflies<U>(tops, bottoms, wr, wi);
    for (int u = 0; u < U; ++u) {
      crossed[u] = __builtin_shufflevector(bottoms[u], bottoms[u], 2, 3, 0, 1);
      wr[u] = L::Load(t.forward_quad + 16 * k[u] + 8);
      wi[u] = L::Load(t.forward_quad + 16 * k[u] + 12);
    }
    PackPair<v4d, 2, U>(tops, crossed, wr, wi, -0.5);
    for (int u = 0; u < U; ++u) {
      L::Store(lo[u], __builtin_shufflevector(tops[u], crossed[u], 0, 1, 6, 7));
      L::Store(hi[u], __builtin_shufflevector(tops[u], crossed[u], 2, 3, 4, 5));
    }
  } else {
    for (int u = 0; u < U; ++u) {
      wr[u] = L::Load(t.inverse_quad + 8 * k[u]);
      wi[u] = L::Load(t.inverse_quad + 8 * k[u] + 4);
    }
    PackPair<v4d, 2, U>(tops, crossed, wr, wi, 0.5);
    for (int u = 0; u < U; ++u) {
      bottoms[u] = __builtin_shufflevector(crossed[u], crossed[u], 2, 3, 0, 1);
      L::Broadcast(t.inverse_stage, wr[u], wi[u]);
    }
    L::template Butterflies<U>(tops, bottoms, wr, wi);
    for (int u = 0; u < U; ++u) {
      L::Store(lo[u], __builtin_shufflevector(tops[u], bottoms[u], 0, 1, 4, 5));
      L::Store(hi[u], __builtin_shufflevector(tops[u], bottoms[u], 2, 3, 6, 7));
    }
  }
}

// The quads fall into three groups, each within a part of the array: k a
// multiple of 4 (and slots 0 to 3) within the first quarter of the slots, k
// = 2 mod 4 within the second, odd k within the second half. So a group
// can follow (forward) or precede (inverse) the passes over its quarters
// while these are still in the L1 cache.
template <class V, int C, bool kForward, std::size_t kGroup>
[[gnu::always_inline]] inline void StageAndPack(double* x, const FastFftTables& t) {
  using L = Lanes<v2d, 1>;
  const double* const stage =
      kForward ? t.forward_stage + 2 * (kFastBins / 2 - 1) : t.inverse_stage;
  const double* const pack = kForward ? t.forward_pack : t.inverse_pack;
  const double c2 = kForward ? -0.5 : 0.5;
  constexpr std::size_t kMid = kFastBins / 2, kQuarter = kFastBins / 4;
  constexpr std::size_t kEighth = kQuarter / 2;
  constexpr std::size_t step = kGroup == 2 ? 2 : 4, first = kGroup == 0 ? 4 : kGroup == 1 ? 2 : 1;
  // The quads of k and of 512 - k share their cache lines (slots 4j to
  // 4j + 3): taken one after the other, each line comes in from L2 once.
  std::size_t k = first;
  if constexpr (C == 2) {
    for (; k + step < kEighth; k += 2 * step)
      QuadsAvx2<kForward, 4>(x, t, {k, kQuarter - k, k + step, kQuarter - k - step});
    for (; k < kEighth; k += step) QuadsAvx2<kForward, 2>(x, t, {k, kQuarter - k});
    if (kGroup == 0) QuadsAvx2<kForward, 1>(x, t, {kEighth});
  } else {
    for (; k < kEighth; k += step) {
      Quad<kForward>(x, t, k);
      Quad<kForward>(x, t, kQuarter - k);
    }
    if (kGroup == 0) Quad<kForward>(x, t, kEighth);
  }
  if (kGroup != 0) return;
  // Slots 0 to 3: x[0] to x[7], one run.
  v2d wr, wis;
  if (kForward) {
    v2d s0 = L::Load(x), s1 = L::Load(x + 2), s2 = L::Load(x + 4), s3 = L::Load(x + 6);
    L::Broadcast(stage, wr, wis);
    L::Butterfly(s0, s1, wr, wis);
    L::Broadcast(stage + 2, wr, wis);
    L::Butterfly(s2, s3, wr, wis);
    L::Store(x, s0);
    L::Store(x + 2, s1);
    L::Store(x + 4, s2);
    L::Store(x + 6, s3);
  }
  double xr, xi;
  if (kForward) {
    xr = x[0];
    xi = x[1];
  } else {
    xr = x[1];
    xi = 0.0;
    x[1] = 0.0;
  }
  PackStep(x[0], x[1], xr, xi, pack[0], pack[1], c2);
  PackStep(x[2], x[3], x[2], x[3], pack[2 * kMid], pack[2 * kMid + 1], c2);  // bin 1024
  PackStep(x[4], x[5], x[6], x[7], pack[2 * kQuarter], pack[2 * kQuarter + 1], c2);
  if (kForward) {
    x[1] = xr;
  } else {
    v2d s0 = L::Load(x), s1 = L::Load(x + 2), s2 = L::Load(x + 4), s3 = L::Load(x + 6);
    L::Broadcast(stage, wr, wis);
    L::Butterfly(s0, s1, wr, wis);
    L::Butterfly(s2, s3, wr, wis);
    L::Store(x, s0);
    L::Store(x + 2, s1);
    L::Store(x + 4, s2);
    L::Store(x + 6, s3);
  }
}

// Two stages in one pass; within a pass every value takes its two
// butterflies in the plain transform's order. A pass works on the slots
// [from, to), whole blocks of its stages: the first pass over all of them,
// then, as the blocks have become independent, the rest quarter by quarter,
// each quarter and its twiddles staying in the L1 cache. No value's
// arithmetic changes with the order in which independent blocks are taken.
inline constexpr std::size_t kQuarter = kFastBins / 4;

// The two butterflies of each of the four values a0 to a3 (C slots each):
// first a0 with a2 and a1 with a3 (w), then a0 with a1 (u0) and a2 with a3
// (u1) for the forward direction; the inverse pairs them the other way.
template <class V, int C, bool kForward>
[[gnu::always_inline]] inline void Radix4Values(V& a0, V& a1, V& a2, V& a3, V wr, V wi, V u0r,
                                                V u0i, V u1r, V u1i) {
  using L = Lanes<V, C>;
  if constexpr (kForward) {
    L::Butterfly(a0, a2, wr, wi);
    L::Butterfly(a1, a3, wr, wi);
    L::Butterfly(a0, a1, u0r, u0i);
    L::Butterfly(a2, a3, u1r, u1i);
  } else {
    L::Butterfly(a0, a1, wr, wi);
    L::Butterfly(a2, a3, wr, wi);
    L::Butterfly(a0, a2, u0r, u0i);
    L::Butterfly(a1, a3, u1r, u1i);
  }
}

// The same on the values at p0 to p3, in place.
template <class V, int C, bool kForward>
[[gnu::always_inline]] inline void Radix4(double* p0, double* p1, double* p2, double* p3, V wr,
                                          V wi, V u0r, V u0i, V u1r, V u1i) {
  using L = Lanes<V, C>;
  V a0 = L::Load(p0), a1 = L::Load(p1), a2 = L::Load(p2), a3 = L::Load(p3);
  Radix4Values<V, C, kForward>(a0, a1, a2, a3, wr, wi, u0r, u0i, u1r, u1i);
  L::Store(p0, a0);
  L::Store(p1, a1);
  L::Store(p2, a2);
  L::Store(p3, a3);
}

// The first pass (stages 0 and 1 over the whole array): slot q starts out
// as the real samples 2q and 2q + 1 windowed, 0.0 + in[m] window[m] as a
// zeroed buffer with each product added; or as x holds it, without in.
template <class V, int C>
[[gnu::always_inline]] inline void ForwardFirstPair(double* x, const FastFftTables& tables,
                                                    const double* in, const double* window) {
  using L = Lanes<V, C>;
  constexpr std::size_t g = kFastBins / 2, h = g / 2;
  V w1r, w1i, u0r, u0i, u1r, u1i;
  L::Broadcast(tables.forward_stage, w1r, w1i);
  L::Broadcast(tables.forward_stage + 2, u0r, u0i);
  L::Broadcast(tables.forward_stage + 4, u1r, u1i);
  for (std::size_t q0 = 0; q0 < h; q0 += kFastRun) {
    double *const p0 = x + SlotOffset(q0), *const p1 = x + SlotOffset(q0 + h),
                  *const p2 = x + SlotOffset(q0 + g), *const p3 = x + SlotOffset(q0 + g + h);
    for (std::size_t i = 0; i < kFastRun; i += C) {
      if (!in) {
        Radix4<V, C, true>(p0 + 2 * i, p1 + 2 * i, p2 + 2 * i, p3 + 2 * i, w1r, w1i, u0r, u0i, u1r,
                           u1i);
        continue;
      }
      const std::size_t q = q0 + i;
      V a0 = 0.0 + L::Load(in + 2 * q) * L::Load(window + 2 * q);
      V a1 = 0.0 + L::Load(in + 2 * (q + h)) * L::Load(window + 2 * (q + h));
      V a2 = 0.0 + L::Load(in + 2 * (q + g)) * L::Load(window + 2 * (q + g));
      V a3 = 0.0 + L::Load(in + 2 * (q + g + h)) * L::Load(window + 2 * (q + g + h));
      Radix4Values<V, C, true>(a0, a1, a2, a3, w1r, w1i, u0r, u0i, u1r, u1i);
      L::Store(p0 + 2 * i, a0);
      L::Store(p1 + 2 * i, a1);
      L::Store(p2 + 2 * i, a2);
      L::Store(p3 + 2 * i, a3);
    }
  }
}

// Stages s and s + 1 on the slots [from, to). A block of stage s whose
// slots all lie in one run is walked from one pointer; a larger one from
// four, run by run.
template <class V, int C, std::size_t s>
[[gnu::always_inline]] inline void ForwardPair(double* x, const FastFftTables& tables,
                                               std::size_t from, std::size_t to) {
  using L = Lanes<V, C>;
  constexpr std::size_t blocks = std::size_t{1} << s, g = kFastBins >> (s + 1), h = g / 2;
  constexpr std::size_t run = h < kFastRun ? h : kFastRun;
  const double* tw1 = tables.forward_stage + 2 * (blocks - 1);
  const double* tw2 = tables.forward_stage + 2 * (2 * blocks - 1);
  for (std::size_t t = from / (2 * g); t < to / (2 * g); ++t) {
    V w1r, w1i, u0r, u0i, u1r, u1i;
    L::Broadcast(tw1 + 2 * t, w1r, w1i);
    L::Broadcast(tw2 + 4 * t, u0r, u0i);
    L::Broadcast(tw2 + 4 * t + 2, u1r, u1i);
    const std::size_t base = 2 * g * t;
    if constexpr (2 * g <= kFastRun) {
      double* const p0 = x + SlotOffset(base);
      for (std::size_t i = 0; i < h; i += C)
        Radix4<V, C, true>(p0 + 2 * i, p0 + 2 * (h + i), p0 + 2 * (g + i), p0 + 2 * (g + h + i),
                           w1r, w1i, u0r, u0i, u1r, u1i);
    } else {
      for (std::size_t q0 = base; q0 < base + h; q0 += run) {
        double *const p0 = x + SlotOffset(q0), *const p1 = x + SlotOffset(q0 + h),
                      *const p2 = x + SlotOffset(q0 + g), *const p3 = x + SlotOffset(q0 + g + h);
        for (std::size_t i = 0; i < run; i += C)
          Radix4<V, C, true>(p0 + 2 * i, p1 + 2 * i, p2 + 2 * i, p3 + 2 * i, w1r, w1i, u0r, u0i,
                             u1r, u1i);
      }
    }
  }
}

template <class V, int C>
[[gnu::always_inline]] inline void ForwardQuarter(double* x, const FastFftTables& tables,
                                                  std::size_t from) {
  ForwardPair<V, C, 2>(x, tables, from, from + kQuarter);
  ForwardPair<V, C, 4>(x, tables, from, from + kQuarter);
  ForwardPair<V, C, 6>(x, tables, from, from + kQuarter);
  ForwardPair<V, C, 8>(x, tables, from, from + kQuarter);
}

// Stages 0 to 10 and the packing: 0 and 1 over the whole array, then 2 to 9
// in each quarter, with the last stage and the packing after the quarters
// of each group of quads.
template <class V, int C>
[[gnu::always_inline]] inline void ForwardAll(double* x, const FastFftTables& tables,
                                              const double* in = nullptr,
                                              const double* window = nullptr) {
  static_assert(kFastStages == 11 && (kFastBins >> 10) >= C);
  ForwardFirstPair<V, C>(x, tables, in, window);
  ForwardQuarter<V, C>(x, tables, 0);
  StageAndPack<V, C, true, 0>(x, tables);
  ForwardQuarter<V, C>(x, tables, kQuarter);
  StageAndPack<V, C, true, 1>(x, tables);
  ForwardQuarter<V, C>(x, tables, 2 * kQuarter);
  ForwardQuarter<V, C>(x, tables, 3 * kQuarter);
  StageAndPack<V, C, true, 2>(x, tables);
}

// The twiddles m and m + 1 of the inverse stage of half the given size, one
// per lane (C = 2), or twiddle m.
template <class V, int C>
[[gnu::always_inline]] inline void InverseTwiddles(const FastFftTables& tables, std::size_t half,
                                                   std::size_t m, V& wr, V& wi) {
  using L = Lanes<V, C>;
  if constexpr (C == 1) {
    L::Broadcast(tables.inverse_stage + 2 * (half - 1 + m), wr, wi);
  } else {
    const double* const spread = tables.inverse_spread + 4 * (half - 2 + m);
    wr = L::Load(spread);
    wi = L::Load(spread + 4);
  }
}

template <class V, int C, std::size_t s>
[[gnu::always_inline]] inline void InversePair(double* x, const FastFftTables& tables,
                                               std::size_t from, std::size_t to) {
  constexpr std::size_t half = std::size_t{1} << s;
  constexpr std::size_t run = half < kFastRun ? half : kFastRun;
  if constexpr (4 * half <= kFastRun) {
    // Blocks within a run: every block takes the same twiddles, loaded
    // once for all of them.
    for (std::size_t m = 0; m < half; m += C) {
      V wr, wi, u0r, u0i, u1r, u1i;
      InverseTwiddles<V, C>(tables, half, m, wr, wi);
      InverseTwiddles<V, C>(tables, 2 * half, m, u0r, u0i);
      InverseTwiddles<V, C>(tables, 2 * half, m + half, u1r, u1i);
      for (std::size_t base = from; base < to; base += 4 * half) {
        double* const p0 = x + SlotOffset(base);
        Radix4<V, C, false>(p0 + 2 * m, p0 + 2 * (m + half), p0 + 2 * (m + 2 * half),
                            p0 + 2 * (m + 3 * half), wr, wi, u0r, u0i, u1r, u1i);
      }
    }
    return;
  }
  for (std::size_t base = from; base < to; base += 4 * half) {
    for (std::size_t m0 = 0; m0 < half; m0 += run) {
      const std::size_t q = base + m0;
      double *const p0 = x + SlotOffset(q), *const p1 = x + SlotOffset(q + half),
                    *const p2 = x + SlotOffset(q + 2 * half),
                    *const p3 = x + SlotOffset(q + 3 * half);
      for (std::size_t i = 0; i < run; i += C) {
        const std::size_t m = m0 + i;
        V wr, wi, u0r, u0i, u1r, u1i;
        InverseTwiddles<V, C>(tables, half, m, wr, wi);
        InverseTwiddles<V, C>(tables, 2 * half, m, u0r, u0i);
        InverseTwiddles<V, C>(tables, 2 * half, m + half, u1r, u1i);
        Radix4<V, C, false>(p0 + 2 * i, p1 + 2 * i, p2 + 2 * i, p3 + 2 * i, wr, wi, u0r, u0i, u1r,
                            u1i);
      }
    }
  }
}

template <class V, int C>
[[gnu::always_inline]] inline void InverseQuarter(double* x, const FastFftTables& tables,
                                                  std::size_t from) {
  InversePair<V, C, 1>(x, tables, from, from + kQuarter);
  InversePair<V, C, 3>(x, tables, from, from + kQuarter);
  InversePair<V, C, 5>(x, tables, from, from + kQuarter);
  InversePair<V, C, 7>(x, tables, from, from + kQuarter);
}

// The packing and stages 0 to 10, the reverse of the forward order: the
// packing and stage 0 of each group of quads, then stages 1 to 8 in pairs
// in each of its quarters; last 9 and 10 over the whole array. After the
// packing step the array is as ComplexFft has it after its reordering pass.
template <class V, int C>
[[gnu::always_inline]] inline void InverseAll(double* x, const FastFftTables& tables) {
  static_assert(kFastStages == 11 && 2 >= C);
  StageAndPack<V, C, false, 0>(x, tables);
  InverseQuarter<V, C>(x, tables, 0);
  StageAndPack<V, C, false, 1>(x, tables);
  InverseQuarter<V, C>(x, tables, kQuarter);
  StageAndPack<V, C, false, 2>(x, tables);
  InverseQuarter<V, C>(x, tables, 2 * kQuarter);
  InverseQuarter<V, C>(x, tables, 3 * kQuarter);
  InversePair<V, C, kFastStages - 2>(x, tables, 0, kFastBins);
}

// The forms for the SIMD paths: vectors of one complex value on the
// baseline, two with AVX2. The plain form of these transforms is
// PackedRealFft itself, which the reference gate uses; on the plain path
// they take the baseline form.
struct Forward {
  template <class Isa>
  ONDUL_SIMD_INLINE static void Run(double* x, const FastFftTables& t) {
    ForwardAll<typename Isa::F64, Isa::kDoubles / 2>(x, t);
  }
};
struct Windowed {
  template <class Isa>
  ONDUL_SIMD_INLINE static void Run(const double* in, const double* window, double* x,
                                    const FastFftTables& t) {
    ForwardAll<typename Isa::F64, Isa::kDoubles / 2>(x, t, in, window);
  }
};
struct Inverse {
  template <class Isa>
  ONDUL_SIMD_INLINE static void Run(double* x, const FastFftTables& t) {
    InverseAll<typename Isa::F64, Isa::kDoubles / 2>(x, t);
  }
};

template <class Kernel, class Sig>
Sig* Chosen() {
  return simd::Pick<Kernel>(simd::Forms<Kernel, Sig>::OnBaseline);
}

}  // namespace

void ForwardBitReversed(double* x, const FastFftTables& tables) {
  Chosen<Forward, void(double*, const FastFftTables&)>()(x, tables);
}

void ForwardWindowed(const double* in, const double* window, double* x,
                     const FastFftTables& tables) {
  Chosen<Windowed, void(const double*, const double*, double*, const FastFftTables&)>()(in, window,
                                                                                        x, tables);
}

void InverseBitReversed(double* x, const FastFftTables& tables) {
  Chosen<Inverse, void(double*, const FastFftTables&)>()(x, tables);
}

}  // namespace ondul::spectral
