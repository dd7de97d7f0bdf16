// The fast spectral gate.
//
// The transforms are the bit-exact fast ones (bit_reversed_fft.h), so the
// analysed magnitudes, and with them every gate decision, are exactly those
// of the reference. The polar pass needs almost no trigonometry: since the
// analysis and synthesis scales cancel (ka ks = 1, fa = fs), the synthesis
// phase of a bin is always its analysis phase minus 6.2831853 W, W the net
// number of wraps of its phase differences so far. A kept bin therefore
// leaves as its analysed value rotated by -W delta, delta = 2 pi - 6.2831853.
// W is tracked from the signs of the bins and a cross product; atan2 is
// needed only for the cases that this cannot settle (a difference within a
// hair of the wrap limit 3.141592654, zero or tiny bins, a bin with no
// previous value in this call, a magnitude within a hair of the threshold).
// The phase memories are brought from and left in the form the reference
// keeps them in, so either continues where the other stopped.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "spectral/bit_reversed_fft.h"
#include "spectral/spectral_gate.h"
#include "spectral/vocoder_windows.h"
#include "core/avx2.h"
#include "core/simd.h"
#include "core/sample.h"
#include "core/work_memory.h"

namespace ondul::spectral {
namespace {

constexpr std::size_t kN = kGateFrame;
constexpr std::size_t kB = kGateBins;
// State indices: slots 1 to 2047 for the bins the transform puts there,
// 2048 for bin 2048 and 2049 for bin 0 (which share slot 0). Index 0 is
// scratch for the vector passes.
constexpr std::size_t kStateBinN = kB;
constexpr std::size_t kStateBin0 = kB + 1;
constexpr std::size_t kStates = kB + 2;
// Frames converted at a time into the rolling source buffer.
constexpr std::size_t kRollFrames = 16;
constexpr std::size_t kRoll = kN + kRollFrames * kGateHop;

// 2 pi - 6.2831853, from 2 pi as a sum of two doubles, kTwoPi and the rest
// (the first difference is exact).
constexpr double kTwoPiLow = 2.4492935982947064e-16;
constexpr double kDelta = (kTwoPi - kTwoPiShort) + kTwoPiLow;

// Below this squared magnitude, products of squares could lose precision.
constexpr double kTiny = 1e-120;
// A difference whose sine is within 1e-9 of 0 may lie in the band
// (pi, 3.141592654] where the exact rule does not wrap.
constexpr double kWrapMargin2 = 1e-18;
// Relative margin around the squared threshold within which hypot decides.
constexpr double kGateMargin = 1e-12;
// Rotations up to this many wraps use the series for sin and cos (to within
// 1e-18); beyond, the functions themselves.
constexpr double kSeriesWraps = 5e-3 / kDelta;

struct alignas(64) FastWork {
  double spectrum[kFastLength];  // by SlotOffset
  double analysis[kN];           // the analysis window / 4096
  double synthesis[kN];          // the synthesis window x 2
  double source[kRoll];          // converted samples
  FastFftTables tables;
  // Per state index: the last non-zero analysed value in this call ((0, 0)
  // until there is one: the phase memory holds the previous phase), and the
  // wraps so far.
  alignas(64) double prev_re[kStates];
  alignas(64) double prev_im[kStates];
  alignas(64) double wraps[kStates];
  // With AVX2 the states of each four slots lie in the order (0, 2, 1, 3),
  // the order in which the polar pass unpacks them without crossing
  // 128-bit lanes; with SSE2 in slot order.
  bool permuted_states;
};

// The slot whose state is at index state (and the reverse: the order is
// its own inverse).
std::size_t SlotOfState(const FastWork& w, std::size_t state) {
  if (!w.permuted_states || state >= kB) return state;
  return (state & ~std::size_t{3}) | ((state & 1) << 1) | ((state >> 1) & 1);
}

std::size_t BinOf(const FastWork& w, std::size_t state) {
  if (state == kStateBin0) return 0;
  if (state == kStateBinN) return kB;
  return w.tables.slot_of_bin[SlotOfState(w, state)];  // bit reversal is its own inverse
}

struct Gate {
  double threshold, low2, high2;  // g, and g^2 less and more a margin
};

// One bin by the exact rules: the wraps as SpectrumToFrequencies counts them,
// the gate by hypot, the rotation by sin and cos where the series would not
// do. Updates the bin's state and writes its synthesised value.
void ExactBin(FastWork& w, std::size_t state, double re, double im, bool gateable, const Gate& g,
              const double* analysis_phases, double& out_re, double& out_im) {
  if (re == 0.0 && im == 0.0) {  // magnitude 0: nothing measured, nothing out
    out_re = 0.0;
    out_im = 0.0;
    return;
  }
  const double pr = w.prev_re[state], pi = w.prev_im[state];
  const bool fresh = pr != 0.0 || pi != 0.0;
  double d = -std::atan2(im, re) - (fresh ? -std::atan2(pi, pr) : analysis_phases[BinOf(w, state)]);
  double wrap = 0;
  while (d > kPiShort) {
    d -= kTwoPiShort;
    ++wrap;
  }
  while (d < -kPiShort) {
    d += kTwoPiShort;
    --wrap;
  }
  w.prev_re[state] = re;
  w.prev_im[state] = im;
  const double wraps = w.wraps[state] += wrap;
  if (gateable && g.threshold > std::hypot(re, im)) {
    out_re = 0.0;
    out_im = 0.0;
    return;
  }
  const double phi = wraps * kDelta;
  const double c = std::cos(phi), s = std::sin(phi);
  out_re = re * c + im * s;
  out_im = im * c - re * s;
}

using v2d = double __attribute__((vector_size(16)));
using v2m = long long __attribute__((vector_size(16)));
using v4d = double __attribute__((vector_size(32)));
using v4m = long long __attribute__((vector_size(32)));
using v4f = float __attribute__((vector_size(16)));
using v8i32 = int32_t __attribute__((vector_size(32)));

using v4i = int32_t __attribute__((vector_size(16)));

// One bit per lane of a mask, from its sign.
template <class M>
[[gnu::always_inline]] inline int SignBits(const M& m) {
  return simd::LaneBits(m);
}

// m, kept in the lanes where the sign bit of bits is set and cleared in the
// others. SSE2 has no 64-bit comparison: the sign of the upper half, spread.
[[gnu::always_inline]] inline void KeepWhereSignSet(const v2m& bits, v2m& m) {
  const v4i high = (v4i)bits >> 31;
  m &= (v2m)__builtin_shufflevector(high, high, 1, 1, 3, 3);
}
[[gnu::always_inline]] inline void KeepWhereSignSet(const v4m& bits, v4m& m) {
  m = bits < 0 ? m : v4m{};
}

// The polar pass over slots 0 to 2047 with vectors of L doubles. The fast
// rules settle nearly every bin without a branch; a bin they cannot settle
// keeps its state and value and is taken afterwards by ExactBin. Slot 0
// (bins 0 and 2048) is run along in lane 0 on scratch state, and its
// results put right at the end.
template <class V, class M, int L>
__attribute__((always_inline)) inline void PolarPassT(FastWork& w, const Gate& g,
                                                      const double* analysis_phases) {
  double* const x = w.spectrum;
  const double re0 = x[0], ren = x[1];
  const V ones = V{} + 1.0;
  const M sign = M{} + std::numeric_limits<long long>::min();  // the sign bit
  std::size_t undecided[kB];
  std::size_t count = 0;
  // In locals, which the stores below cannot be taken to change.
  const double high2 = g.high2, low2 = g.low2;
  double* at = x;
  for (std::size_t p = 0; p < kB; p += L, at += 2 * L) {
    if (p % kFastRun == 0) at = x + SlotOffset(p);  // L slots, all in one run
    V a, b, pr, pi, wraps;
    std::memcpy(&a, at, sizeof a);
    std::memcpy(&b, at + L, sizeof b);
    std::memcpy(&pr, w.prev_re + p, sizeof pr);
    std::memcpy(&pi, w.prev_im + p, sizeof pi);
    std::memcpy(&wraps, w.wraps + p, sizeof wraps);
    V re, im;
    if constexpr (L == 2) {
      re = __builtin_shufflevector(a, b, 0, 2);
      im = __builtin_shufflevector(a, b, 1, 3);
    } else {  // slots p, p + 2, p + 1, p + 3: the states' order
      re = __builtin_shufflevector(a, b, 0, 4, 2, 6);
      im = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    }
    const V m2 = re * re + im * im, pm2 = pr * pr + pi * pi;
    const V cross = pr * im - pi * re;  // |prev| |bin| sin of the difference, negated
    // Sign bits: the bin and its previous value lie on opposite sides of the
    // real axis, and the difference wraps when the cross product's sign is
    // the previous value's (zeros are left to the exact rules).
    const M opposite_bits = (M)im ^ (M)pi;
    // With no threshold high2 is 0, below every magnitude that settles.
    const M kept = m2 > high2;
    const V least = m2 < pm2 ? m2 : pm2;
    // The fast rules' conditions, each as its failure (none of the values
    // is NaN): neither value tiny, neither imaginary part zero (an
    // underflow of im pi only sends the bin to the exact rules), clear of
    // the wrap margin, few enough wraps for the series, clear of the
    // threshold's margin.
    M near_wrap = cross * cross <= kWrapMargin2 * pm2 * m2;
    KeepWhereSignSet(opposite_bits, near_wrap);
    const M unsettled = (least <= kTiny) | (im * pi == 0.0) | near_wrap |
                        ((V)((M)wraps & ~sign) >= kSeriesWraps) | (~kept & (m2 >= low2));
    // Past the margin the difference exceeds pi one way or the other, and
    // wraps by the previous value's sign: +1 or -1, built from its bits.
    M wrap = (M)ones | ((M)pi & sign);
    KeepWhereSignSet(opposite_bits & ~((M)cross ^ (M)pi), wrap);
    const V total = wraps + (V)wrap;
    // The state as if every lane settled; the others are put back below.
    std::memcpy(w.wraps + p, &total, sizeof total);
    std::memcpy(w.prev_re + p, &re, sizeof re);
    std::memcpy(w.prev_im + p, &im, sizeof im);
    // The common case when gating: every bin settled and out (0, 0). The
    // rotation would give some of them -0, a sign that neither the inverse
    // transform nor the truncation of its output can show.
    if (SignBits(kept | unsettled) == 0) {
      const V zero{};
      std::memcpy(at, &zero, sizeof zero);
      std::memcpy(at + L, &zero, sizeof zero);
      continue;
    }
    const V phi = total * kDelta, p2 = phi * phi;
    // A gated bin's rotation is (0, 0): the mask, off the multipliers.
    const V c = (V)((M)(ones - p2 * (0.5 - p2 * (1.0 / 24))) & kept);
    const V s = (V)((M)(phi * (ones - p2 * (1.0 / 6 - p2 * (1.0 / 120)))) & kept);
    const V out_re = re * c + im * s, out_im = im * c - re * s;
    if constexpr (L == 2) {
      a = __builtin_shufflevector(out_re, out_im, 0, 2);
      b = __builtin_shufflevector(out_re, out_im, 1, 3);
    } else {
      a = __builtin_shufflevector(out_re, out_im, 0, 4, 2, 6);
      b = __builtin_shufflevector(out_re, out_im, 1, 5, 3, 7);
    }
    std::memcpy(at, &a, sizeof a);
    std::memcpy(at + L, &b, sizeof b);
    // Lanes left unsettled are rare: one test of all lanes at once.
    if (SignBits(unsettled) != 0)
      for (int lane = 0; lane < L; ++lane) {
        const std::size_t state = p + lane;
        if (!unsettled[lane] || state == 0) continue;
        w.prev_re[state] = pr[lane];
        w.prev_im[state] = pi[lane];
        w.wraps[state] = wraps[lane];
        double* const slot = at + 2 * (L == 4 ? ((lane & 1) << 1) | (lane >> 1) : lane);
        slot[0] = re[lane];
        slot[1] = im[lane];
        undecided[count++] = state;
      }
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t state = undecided[k];
    double* const at = x + SlotOffset(SlotOfState(w, state));
    ExactBin(w, state, at[0], at[1], true, g, analysis_phases, at[0], at[1]);
  }
  // Slot 0: bins 0 and 2048, real, by the exact rules; bin 2048 is never
  // gated, and bin 0's imaginary part has no place in the packed layout.
  double discard;
  ExactBin(w, kStateBin0, re0, 0.0, true, g, analysis_phases, x[0], discard);
  ExactBin(w, kStateBinN, ren, 0.0, false, g, analysis_phases, x[1], discard);
}

void PolarPassSse2(FastWork& w, const Gate& g, const double* phases) {
  PolarPassT<v2d, v2m, 2>(w, g, phases);
}

#if defined(ONDUL_SIMD_AVX2)
__attribute__((target("avx2"))) void PolarPassAvx2(FastWork& w, const Gate& g,
                                                   const double* phases) {
  PolarPassT<v4d, v4m, 4>(w, g, phases);
}
#else
constexpr auto PolarPassAvx2 = PolarPassSse2;
#endif

// Out of it: each value windowed, scaled to sample units, truncated and
// added with 16-bit wrap-around. The values stay far inside the 32-bit
// range (below 2^28 for any frame of 16-bit samples), where the vector
// conversion truncates exactly as the scalar one. The reference adds 0.0
// to turn -0 into 0, which truncation does as well: no add here.
using v8u16 = uint16_t __attribute__((vector_size(16)));

// The low 16 bits of each of eight 32-bit values.
[[gnu::always_inline]] inline v8u16 LowHalves(const v4i& a, const v4i& b) {
  return __builtin_shufflevector((v8u16)a, (v8u16)b, 0, 2, 4, 6, 8, 10, 12, 14);
}

// One vector of the frame's values, windowed, scaled and truncated to 32 bits.
template <class V, class I>
[[gnu::always_inline]] inline I Scaled(const double* x, const double* window) {
  V v, wv;
  std::memcpy(&v, x, sizeof v);
  std::memcpy(&wv, window, sizeof wv);
  return __builtin_convertvector(v * wv * kFullScale, I);
}

template <class V, int L>
[[gnu::always_inline]] inline void AddT(const double* x, const double* window, int16_t* out) {
  for (std::size_t j = 0; j < kN; j += 2 * kFastRun) {
    const double* const run = x + SlotOffset(j / 2);
    for (std::size_t i = 0; i < 2 * kFastRun; i += 8) {
      const double* const in = run + i;
      const double* const wi = window + j + i;
      v4i low, high;
      if constexpr (L == 2) {
        using v2i = int32_t __attribute__((vector_size(8)));
        low = __builtin_shufflevector(Scaled<V, v2i>(in, wi), Scaled<V, v2i>(in + 2, wi + 2), 0, 1,
                                      2, 3);
        high = __builtin_shufflevector(Scaled<V, v2i>(in + 4, wi + 4),
                                       Scaled<V, v2i>(in + 6, wi + 6), 0, 1, 2, 3);
      } else {
        low = Scaled<V, v4i>(in, wi);
        high = Scaled<V, v4i>(in + 4, wi + 4);
      }
      v8u16 sum;
      std::memcpy(&sum, out + j + i, sizeof sum);
      sum += LowHalves(low, high);  // wrapping
      std::memcpy(out + j + i, &sum, sizeof sum);
    }
  }
}

void AddSse2(const double* x, const double* window, int16_t* out) { AddT<v2d, 2>(x, window, out); }

#if defined(ONDUL_SIMD_AVX2)
__attribute__((target("avx2"))) void AddAvx2(const double* x, const double* window, int16_t* out) {
  AddT<v4d, 4>(x, window, out);
}
#else
constexpr auto AddAvx2 = AddSse2;
#endif

using FrameAdd = void (*)(const double*, const double*, int16_t*);

// Into it: samples in full-scale units, as the reference divides them.
void ToUnitsPlain(const int16_t* samples, std::size_t n, double* units) {
  for (std::size_t i = 0; i < n; ++i) units[i] = samples[i] / kFullScale;
}

#if defined(ONDUL_HAS_AVX2)
// The product by the reciprocal, corrected by its residual (exact with
// FMA): rounded as the quotient for every 16-bit value, which the tests
// check, and several times cheaper than a division.
ONDUL_AVX2_FMA void ToUnitsFma(const int16_t* samples, std::size_t n, double* units) {
  const __m256d reciprocal = _mm256_set1_pd(1.0 / kFullScale), full = _mm256_set1_pd(kFullScale);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d v = LoadSamples4(samples + i);
    const __m256d q = _mm256_mul_pd(v, reciprocal);
    const __m256d residual = _mm256_fnmadd_pd(q, full, v);
    _mm256_storeu_pd(units + i, _mm256_fmadd_pd(residual, reciprocal, q));
  }
  ToUnitsPlain(samples + i, n - i, units + i);
}
#endif

using ToUnits = void (*)(const int16_t*, std::size_t, double*);

ToUnits ChooseToUnits() {
#if defined(ONDUL_HAS_AVX2)
  if ((simd::Active() == simd::Path::kAvx2) && HasAvx2()) return ToUnitsFma;
#endif
  return ToUnitsPlain;
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void ToFullScale(const int16_t* samples, std::size_t n, double* units) {
  ChooseToUnits()(samples, n, units);
}

bool SpectralGate(const int16_t* source, int16_t* destination, int64_t n, double threshold,
                  PhaseMemories& memories, GateProfile* profile) {
  ScaleAnalysis(memories, kB, kGateInterpolation, kSampleRate);
  ScaleSynthesis(memories, kB, kGateInterpolation, kSampleRate);
  const double ks = memories.synthesis_factor;
  // The rotation holds only for scales that cancel, as the vocoder's do.
  if (memories.analysis_spacing != memories.synthesis_spacing ||
      std::fabs(memories.analysis_factor * ks - 1.0) > 1e-12)
    return GateReference(source, destination, n, threshold, memories);

  // One block, with room to start it on a cache line.
  const WorkArray<unsigned char> block(sizeof(FastWork) + alignof(FastWork));
  if (!block) return false;
  const uintptr_t at = reinterpret_cast<uintptr_t>(block.get());
  const uintptr_t aligned = (at + alignof(FastWork) - 1) & ~uintptr_t{alignof(FastWork) - 1};
  FastWork& w = *new (block.get() + (aligned - at)) FastWork;
  // All else is written before it is read: the tables and windows here, the
  // spectrum and source by each frame. The states start with no value.
  std::memset(w.prev_re, 0, sizeof w.prev_re);
  std::memset(w.prev_im, 0, sizeof w.prev_im);
  std::memset(w.wraps, 0, sizeof w.wraps);
  BuildFastFftTables(w.tables);
  const bool avx2 = (simd::Active() == simd::Path::kAvx2);
  w.permuted_states = avx2;
  BuildFrameWindows(w.analysis, w.synthesis, kN, kGateInterpolation);
  for (std::size_t i = 0; i < kN; ++i) {
    w.analysis[i] *= 1.0 / static_cast<double>(kN);
    w.synthesis[i] *= 2.0;
  }
  double* const analysis_phases = memories.analysis[kGateChannel];
  double* const synthesis_phases = memories.synthesis[kGateChannel];
  // The reference's memories hold synthesis phase = analysis phase -
  // 6.2831853 W (to within rounding): W from them.
  for (std::size_t st = 1; st < kStates; ++st) {
    const std::size_t bin = BinOf(w, st);
    w.wraps[st] = std::nearbyint((analysis_phases[bin] - synthesis_phases[bin] * ks) / kTwoPiShort);
  }
  const auto polar_pass = avx2 ? PolarPassAvx2 : PolarPassSse2;
  const FrameAdd add_frame = avx2 ? AddAvx2 : AddSse2;
  const ToUnits to_units = ChooseToUnits();

  // No threshold above 0 keeps every bin: a squared threshold of 0.
  const double g2 = threshold > 0.0 ? threshold * threshold : 0.0;
  const Gate g{threshold, g2 * (1.0 - kGateMargin), g2 * (1.0 + kGateMargin)};
  const int64_t frames = GateFrames(n);
  const int64_t span = GateSpan(n);
  // Overlapping runs: each frame must read what the frames before it added.
  const uintptr_t s0 = reinterpret_cast<uintptr_t>(source);
  const uintptr_t d0 = reinterpret_cast<uintptr_t>(destination);
  const uintptr_t bytes = static_cast<uintptr_t>(span) * sizeof(int16_t);
  const bool overlap = s0 < d0 + bytes && d0 < s0 + bytes;
  int64_t converted_from = 0, converted_to = 0;  // source samples held in w.source

  double* const x = w.spectrum;
  for (int64_t k = 0; k < frames; ++k) {
    const int64_t frame_start = profile ? Now() : 0;
    const int64_t start = k * static_cast<int64_t>(kGateHop);
    const double* in;
    if (overlap) {
      to_units(source + start, kN, w.source);
      in = w.source;
    } else {
      if (start + static_cast<int64_t>(kN) > converted_to) {
        const int64_t keep = converted_to - start;  // converted already
        if (keep > 0)
          std::memmove(w.source, w.source + (start - converted_from),
                       static_cast<std::size_t>(keep) * sizeof(double));
        converted_from = start;
        const int64_t to = std::min<int64_t>(start + static_cast<int64_t>(kRoll), span);
        const int64_t from = std::max<int64_t>(keep, 0);
        to_units(source + start + from, static_cast<std::size_t>(to - start - from),
                 w.source + from);
        converted_to = to;
      }
      in = w.source + (start - converted_from);
    }
    const int64_t t0 = profile ? Now() : 0;
    ForwardWindowed(in, w.analysis, x, w.tables);
    const int64_t t1 = profile ? Now() : 0;
    polar_pass(w, g, analysis_phases);
    const int64_t t2 = profile ? Now() : 0;
    InverseBitReversed(x, w.tables);
    if (profile) {
      const int64_t t3 = Now();
      profile->transform_ns += (t1 - t0) + (t3 - t2);
      profile->polar_ns += t2 - t1;
    }
    add_frame(x, w.synthesis, destination + start);
    if (profile)
      profile->fastest_frame_ns = std::min(profile->fastest_frame_ns, Now() - frame_start);
  }

  // Leave the memories as the reference would have them.
  for (std::size_t st = 1; st < kStates; ++st) {
    if (w.prev_re[st] == 0.0 && w.prev_im[st] == 0.0) continue;
    const std::size_t bin = BinOf(w, st);
    analysis_phases[bin] = -std::atan2(w.prev_im[st], w.prev_re[st]);
    synthesis_phases[bin] = (analysis_phases[bin] - kTwoPiShort * w.wraps[st]) / ks;
  }
  return true;
}

}  // namespace ondul::spectral
