#include "spectral/bit_reversed_fft.h"

#include <atomic>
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

// The same step on bins i (a) and N - i (b) as (re, im) vectors, each part
// rounded as in PackStep (a - c is a + (-c); sign flips are exact).
[[gnu::always_inline]] inline void PackPair(v2d& a, v2d& b, const double* w, double c2) {
  using L = Lanes<v2d, 1>;
  const v2d wr = v2d{} + w[0], wi = v2d{} + w[1];
  const v2d c = {-c2, c2}, flip_im = {1.0, -1.0}, flip_re = {-1.0, 1.0};
  const v2d h1 = 0.5 * (a + b * flip_im);
  const v2d h2 = c * (L::Swap(a) + L::Swap(b) * flip_im);
  const v2d h2_swapped = L::Swap(h2);
  a = h1 + wr * h2 + (wi * flip_re) * h2_swapped;
  b = h1 * flip_im + (wr * h2) * flip_re + wi * h2_swapped;
}

// The last forward stage pairs slots 2t and 2t + 1, which hold bins k and
// k + 1024 (k the bit reversal of 2t); the packing step pairs bin k with
// 2048 - k and bin k + 1024 with 1024 - k, which sit in the slot pair of bin
// 1024 - k. So the stage and the packing step go together over quads of
// two slot pairs, one quad for each k from 1 to 511, with slots 0 to 3
// (bins 0, 1024, 2048, 512 and 1536) apart. Forward: the stage, then the
// packing; inverse: the packing, then the first stage (whose twiddle is 1).
template <bool kForward>
[[gnu::always_inline]] inline void StageAndPack(double* x, const FastFftTables& t) {
  using L = Lanes<v2d, 1>;
  const double* const stage = kForward ? t.forward_stage + 2 * (kFastBins / 2 - 1) : t.inverse_stage;
  const double* const pack = kForward ? t.forward_pack : t.inverse_pack;
  const double c2 = kForward ? -0.5 : 0.5;
  constexpr std::size_t kMid = kFastBins / 2, kQuarter = kFastBins / 4;
  for (std::size_t k = 1; k < kQuarter; ++k) {
    const std::size_t low = t.slot_of_bin[k], high = t.slot_of_bin[kFastBins - k] - 1u;
    double* const lo = x + SlotOffset(low);  // low is even: both slots in one run
    double* const hi = x + SlotOffset(high);
    v2d b0 = L::Load(lo), b1 = L::Load(lo + 2), b2 = L::Load(hi), b3 = L::Load(hi + 2);
    v2d wr, wis;
    if (kForward) {
      L::Broadcast(stage + low, wr, wis);
      L::Butterfly(b0, b1, wr, wis);
      L::Broadcast(stage + high, wr, wis);
      L::Butterfly(b2, b3, wr, wis);
    }
    PackPair(b0, b3, pack + 2 * k, c2);
    PackPair(b2, b1, pack + 2 * (kMid - k), c2);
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
  for (; s < kFastStages - 1; ++s) {  // the last stage goes with the packing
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
  // Stage 0 goes with the packing.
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
  StageAndPack<true>(x, t);
}

template <class V, int C>
[[gnu::always_inline]] inline void InverseAll(double* x, const FastFftTables& t) {
  // After the packing step the array is as ComplexFft has it after its
  // reordering pass.
  StageAndPack<false>(x, t);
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

std::atomic<bool> baseline_only{false};

}  // namespace

bool UseAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !baseline_only.load(std::memory_order_relaxed);
}

void KeepToBaseline(bool baseline) { baseline_only.store(baseline, std::memory_order_relaxed); }

void ForwardBitReversed(double* x, const FastFftTables& tables) {
  (UseAvx2() ? ForwardAvx2 : ForwardSse2)(x, tables);
}

void InverseBitReversed(double* x, const FastFftTables& tables) {
  (UseAvx2() ? InverseAvx2 : InverseSse2)(x, tables);
}

}  // namespace ondul::spectral
