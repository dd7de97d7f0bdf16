#include "spectral/bit_reversed_fft.h"

#include <cstring>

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
  const TwiddleStep step(forward ? kShortTwoPi / mmax : kShortTwoPi / -mmax);
  double wr = 1.0, wi = 0.0;
  for (std::size_t m = 0; m < half; ++m) {
    out[2 * m] = wr;
    out[2 * m + 1] = wi;
    step.Advance(wr, wi);
  }
}

void PackTwiddles(bool forward, double* out) {
  const double theta = kShortPi / static_cast<double>(kFastBins);
  const TwiddleStep step(forward ? theta : -theta);
  double wr = 1.0, wi = 0.0;
  for (std::size_t i = 0; i <= kFastBins / 2; ++i) {
    out[2 * i] = wr;
    out[2 * i + 1] = wi;
    step.Advance(wr, wi);
  }
}

// One step of the packing loop of PackedRealFft: a and b are the values of
// bins i and N - i (for i = 0, the stand-ins for bin N); the stores are made
// in the plain order, so where a and b are one place the later ones win.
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
}

namespace {

// The 256-bit helpers below are only ever inlined into the AVX2 functions;
// no vector crosses a call boundary, so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

using v4d = double __attribute__((vector_size(32)));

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
  // One twiddle (re, im) for every lane: (wr...), (-wi, wi, ...).
  [[gnu::always_inline]] static void Broadcast(const double* tw, V& wr, V& wis) {
    wr = V{} + tw[0];
    if constexpr (C == 1)
      wis = V{-tw[1], tw[1]};
    else
      wis = V{-tw[1], tw[1], -tw[1], tw[1]};
  }
  // C consecutive twiddles, one per complex lane.
  [[gnu::always_inline]] static void Consecutive(const double* tw, V& wr, V& wis) {
    if constexpr (C == 1) {
      Broadcast(tw, wr, wis);
    } else {
      const V t = Load(tw);
      wr = __builtin_shufflevector(t, t, 0, 0, 2, 2);
      wis = __builtin_shufflevector(t, t, 1, 1, 3, 3) * V{-1.0, 1.0, -1.0, 1.0};
    }
  }
  // x[i] + t and x[j] - t, t = x[j] times the twiddle, rounded as the plain
  // transform rounds each part (a - c equals a + (-c), and -1 times is exact).
  [[gnu::always_inline]] static void Butterfly(V& top, V& bottom, V wr, V wis) {
    const V t = wr * bottom + wis * Swap(bottom);
    bottom = top - t;
    top = top + t;
  }
};

// The packing step of PackedRealFft on the reordered layout: bins i and
// N - i live at offset_of_bin[i] and offset_of_bin[N - i]. The steps
// between the first and the last work on vectors of C (re, im) pairs (for
// C = 2, bins i and i + 1), each part rounded as PackStep rounds it (a - c
// is a + (-c); sign flips are exact).
template <class V, int C>
[[gnu::always_inline]] inline void PackVectors(double* x, const double* tw, const uint16_t* offset,
                                               double c2, std::size_t i) {
  using L = Lanes<V, C>;
  V a, b, wr, wi;
  if constexpr (C == 1) {
    a = L::Load(x + offset[i]);
    b = L::Load(x + offset[kFastBins - i]);
    wr = V{} + tw[2 * i];
    wi = V{} + tw[2 * i + 1];
  } else {
    const double *a0 = x + offset[i], *a1 = x + offset[i + 1];
    const double *b0 = x + offset[kFastBins - i], *b1 = x + offset[kFastBins - i - 1];
    a = V{a0[0], a0[1], a1[0], a1[1]};
    b = V{b0[0], b0[1], b1[0], b1[1]};
    const V t = L::Load(tw + 2 * i);
    wr = __builtin_shufflevector(t, t, 0, 0, 2, 2);
    wi = __builtin_shufflevector(t, t, 1, 1, 3, 3);
  }
  V c, flip_im, flip_re;
  if constexpr (C == 1) {
    c = V{-c2, c2};
    flip_im = V{1.0, -1.0};
  } else {
    c = V{-c2, c2, -c2, c2};
    flip_im = V{1.0, -1.0, 1.0, -1.0};
  }
  flip_re = -flip_im;
  const V h1 = 0.5 * (a + b * flip_im);                // (h1r, h1i)
  const V h2 = c * (L::Swap(a) + L::Swap(b) * flip_im);  // (h2r, h2i)
  const V h2_swapped = L::Swap(h2);
  const V out_a = h1 + wr * h2 + (wi * flip_re) * h2_swapped;
  const V out_b = h1 * flip_im + (wr * h2) * flip_re + wi * h2_swapped;
  if constexpr (C == 1) {
    L::Store(x + offset[i], out_a);
    L::Store(x + offset[kFastBins - i], out_b);
  } else {
    double *a0 = x + offset[i], *a1 = x + offset[i + 1];
    double *b0 = x + offset[kFastBins - i], *b1 = x + offset[kFastBins - i - 1];
    a0[0] = out_a[0], a0[1] = out_a[1], a1[0] = out_a[2], a1[1] = out_a[3];
    b0[0] = out_b[0], b0[1] = out_b[1], b1[0] = out_b[2], b1[1] = out_b[3];
  }
}

template <class V, int C>
[[gnu::always_inline]] inline void PackT(double* x, const double* tw, const uint16_t* offset,
                                         double c2, double& xr, double& xi) {
  PackStep(x[0], x[1], xr, xi, tw[0], tw[1], c2);
  std::size_t i = 1;
  for (; i + C <= kFastBins / 2; i += C) PackVectors<V, C>(x, tw, offset, c2, i);
  for (; i < kFastBins / 2; ++i) PackVectors<v2d, 1>(x, tw, offset, c2, i);
  double* const mid = x + offset[kFastBins / 2];
  PackStep(mid[0], mid[1], mid[0], mid[1], tw[kFastBins], tw[kFastBins + 1], c2);
}

// Two stages in one pass over the array; within a pass every value takes its
// two butterflies in the plain transform's order.
template <class V, int C>
__attribute__((always_inline)) inline void ForwardT(double* x, const FastFftTables& tables) {
  using L = Lanes<V, C>;
  std::size_t s = 0;
  for (; s + 1 < kFastStages && (kFastBins >> (s + 2)) >= C; s += 2) {
    const std::size_t blocks = std::size_t{1} << s, g = kFastBins >> (s + 1), h = g / 2;
    const double* tw1 = tables.forward_stage + 2 * (blocks - 1);
    const double* tw2 = tables.forward_stage + 2 * (2 * blocks - 1);
    for (std::size_t t = 0; t < blocks; ++t) {
      V w1r, w1i, u0r, u0i, u1r, u1i;
      L::Broadcast(tw1 + 2 * t, w1r, w1i);
      L::Broadcast(tw2 + 4 * t, u0r, u0i);
      L::Broadcast(tw2 + 4 * t + 2, u1r, u1i);
      const std::size_t base = 2 * g * t;
      for (std::size_t q = base; q < base + h; q += C) {
        double *p0 = x + SlotOffset(q), *p1 = x + SlotOffset(q + h),
               *p2 = x + SlotOffset(q + g), *p3 = x + SlotOffset(q + g + h);
        V a0 = L::Load(p0), a1 = L::Load(p1), a2 = L::Load(p2), a3 = L::Load(p3);
        L::Butterfly(a0, a2, w1r, w1i);
        L::Butterfly(a1, a3, w1r, w1i);
        L::Butterfly(a0, a1, u0r, u0i);
        L::Butterfly(a2, a3, u1r, u1i);
        L::Store(p0, a0);
        L::Store(p1, a1);
        L::Store(p2, a2);
        L::Store(p3, a3);
      }
    }
  }
  for (; s < kFastStages; ++s) {
    using L1 = Lanes<v2d, 1>;
    const std::size_t blocks = std::size_t{1} << s, g = kFastBins >> (s + 1);
    const double* tw = tables.forward_stage + 2 * (blocks - 1);
    for (std::size_t t = 0; t < blocks; ++t) {
      v2d wr, wis;
      L1::Broadcast(tw + 2 * t, wr, wis);
      for (std::size_t q = 2 * g * t; q < 2 * g * t + g; ++q) {
        double *pa = x + SlotOffset(q), *pb = x + SlotOffset(q + g);
        v2d a = L1::Load(pa), b = L1::Load(pb);
        L1::Butterfly(a, b, wr, wis);
        L1::Store(pa, a);
        L1::Store(pb, b);
      }
    }
  }
}

template <class V, int C>
__attribute__((always_inline)) inline void InverseT(double* x, const FastFftTables& tables) {
  using L = Lanes<V, C>;
  using L1 = Lanes<v2d, 1>;
  // Stage 0 alone: neighbours, twiddle 1.
  {
    v2d wr, wis;
    L1::Broadcast(tables.inverse_stage, wr, wis);
    for (std::size_t q = 0; q < kFastBins; q += 2) {
      double* pa = x + SlotOffset(q);  // q even: q + 1 is in the same run
      v2d a = L1::Load(pa), b = L1::Load(pa + 2);
      L1::Butterfly(a, b, wr, wis);
      L1::Store(pa, a);
      L1::Store(pa + 2, b);
    }
  }
  for (std::size_t s = 1; s + 1 < kFastStages; s += 2) {
    const std::size_t half = std::size_t{1} << s;
    const double* v1 = tables.inverse_stage + 2 * (half - 1);
    const double* v2 = tables.inverse_stage + 2 * (2 * half - 1);
    for (std::size_t base = 0; base < kFastBins; base += 4 * half)
      for (std::size_t m = 0; m < half; m += C) {
        V wr, wi, u0r, u0i, u1r, u1i;
        L::Consecutive(v1 + 2 * m, wr, wi);
        L::Consecutive(v2 + 2 * m, u0r, u0i);
        L::Consecutive(v2 + 2 * (m + half), u1r, u1i);
        const std::size_t q = base + m;
        double *p0 = x + SlotOffset(q), *p1 = x + SlotOffset(q + half),
               *p2 = x + SlotOffset(q + 2 * half), *p3 = x + SlotOffset(q + 3 * half);
        V a0 = L::Load(p0), a1 = L::Load(p1), a2 = L::Load(p2), a3 = L::Load(p3);
        L::Butterfly(a0, a1, wr, wi);
        L::Butterfly(a2, a3, wr, wi);
        L::Butterfly(a0, a2, u0r, u0i);
        L::Butterfly(a1, a3, u1r, u1i);
        L::Store(p0, a0);
        L::Store(p1, a1);
        L::Store(p2, a2);
        L::Store(p3, a3);
      }
  }
}

// Whole directions: the forward stages then the packing, or the reverse.
template <class V, int C>
[[gnu::always_inline]] inline void ForwardAll(double* x, const FastFftTables& t) {
  ForwardT<V, C>(x, t);
  double xr = x[0], xi = x[1];
  PackT<V, C>(x, t.forward_pack, t.offset_of_bin, -0.5, xr, xi);
  x[1] = xr;
}

template <class V, int C>
[[gnu::always_inline]] inline void InverseAll(double* x, const FastFftTables& t) {
  double xr = x[1], xi = 0.0;
  x[1] = 0.0;
  PackT<V, C>(x, t.inverse_pack, t.offset_of_bin, 0.5, xr, xi);
  // The array is now as ComplexFft has it after its reordering pass.
  InverseT<V, C>(x, t);
}

void ForwardSse2(double* x, const FastFftTables& t) { ForwardAll<v2d, 1>(x, t); }
void InverseSse2(double* x, const FastFftTables& t) { InverseAll<v2d, 1>(x, t); }
__attribute__((target("avx2"))) void ForwardAvx2(double* x, const FastFftTables& t) {
  ForwardAll<v4d, 2>(x, t);
}
__attribute__((target("avx2"))) void InverseAvx2(double* x, const FastFftTables& t) {
  InverseAll<v4d, 2>(x, t);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace

void ForwardBitReversed(double* x, const FastFftTables& tables) {
  (HasAvx2() ? ForwardAvx2 : ForwardSse2)(x, tables);
}

void InverseBitReversed(double* x, const FastFftTables& tables) {
  (HasAvx2() ? InverseAvx2 : InverseSse2)(x, tables);
}

}  // namespace ondul::spectral
