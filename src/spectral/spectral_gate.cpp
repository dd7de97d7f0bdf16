// The fast spectral gate, sample for sample the definition's.
//
// Each frame goes through the bit-exact fast transforms (bit_reversed_fft.h),
// so the analysed values, and every gate decision, are the definition's. In
// between, each bin's chain of phases is kept exactly as the definition
// keeps it:
//   - the phase libm's atan2 gives is known to within a few units in the
//     last place from a vector estimate (phase_estimate.h): the interval of
//     doubles it can be, given libm's error of at most 1 ulp;
//   - the definition's steps (the difference with the previous phase, the
//     wraps, the frequency and its deviation from the bin's centre) are
//     rounded steps that never decrease, so both ends of the interval give
//     the deviation's bounds; when they agree (nearly always) that is the
//     definition's value, and the running phase it adds to stays exact;
//   - where they do not (and for the rare other cases: a bin of magnitude
//     zero or tiny, a magnitude within a hair of the threshold), the bin
//     takes the definition's steps with libm itself.
// Kept bins are synthesised by turning the analysed value by the small
// angle between the running phase and the analysed one (phase_rotation.h),
// which is within a proven bound of the definition's magnitude times cos
// and sin; the bound carried through the inverse transform (gate_bound.h)
// tells whether any stored value could truncate otherwise, and such a frame
// is taken back and recomputed as the definition does it. The phase
// memories are left exactly as the definition leaves them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <type_traits>

#include "core/sample.h"
#include "core/simd.h"
#include "core/threads.h"
#include "core/work_memory.h"
#include "spectral/bit_reversed_fft.h"
#include "spectral/gate_bound.h"
#include "spectral/gate_wraps.h"
#include "spectral/phase_estimate.h"
#include "spectral/phase_rotation.h"
#include "spectral/spectral_gate.h"
#include "spectral/vocoder_windows.h"

namespace ondul::spectral {
namespace {

constexpr std::size_t kN = kGateFrame;
constexpr std::size_t kB = kGateBins;
// State indices: 1 to 2047 for the bins the transform puts in those slots,
// 2048 for bin 2048 and 2049 for bin 0 (which share slot 0). Index 0 is
// scratch for the vector passes.
constexpr std::size_t kStateBinN = kB;
constexpr std::size_t kStateBin0 = kB + 1;
constexpr std::size_t kStates = kB + 2;
constexpr std::size_t kGroups = (kStates + 3) / 4;
// The fields of a state: the bounds of the phase libm gives for the last
// non-zero value (equal where it is known: from the memory, or computed),
// the running phase, the bin's centre frequency; and, within a frame, the
// estimate of its value's phase as hi + lo (then the phase and the
// synthesis phase), its squared magnitude, and whether the bin is kept and
// settled (a mask).
enum Field : std::size_t {
  kLow,
  kHigh,
  kRunning,
  kCentre,
  kPhaseHi,
  kPhaseLo,
  kSquare,
  kKept,
  kFields
};
// Frames converted at a time into the rolling source buffer.
constexpr std::size_t kRollFrames = 16;
constexpr std::size_t kRoll = kN + kRollFrames * kGateHop;

// libm's atan2 is within 1 ulp of the exact angle (gate_bound.h): with the
// estimate's error, the interval's half-width beyond the estimate is one
// ulp and kPhaseEstimateError, plus the rounding of that small sum.
constexpr double kPhaseSlack = kPhaseEstimateError + 1e-17;
// Below this squared magnitude the estimate's quotient may lose precision.
constexpr double kTiny = 1e-200;
// Relative margin around the squared threshold within which hypot decides.
constexpr double kGateMargin = 1e-12;
// The exponent bits of a double: of |x|, the power of two at or below it.
constexpr int64_t kExponentBits = 0x7FF0000000000000;

struct alignas(64) FastWork {
  // The analysed values of this frame and of the one before (where a bin's
  // last value stays for libm when its phase must be known exactly), and
  // the spectrum handed to the inverse transform; by SlotOffset.
  double values[2][kFastLength];
  double spectrum[kFastLength];
  double analysis[kN];   // the analysis window / 4096
  double synthesis[kN];  // the synthesis window x 2
  double source[kRoll];  // converted samples
  FastFftTables tables;
  // The fields of each state (Field), in groups of four states that keep
  // each field together: one stream of memory for the vector pass, where
  // arrays a multiple of 4 KiB apart would alias.
  alignas(64) double fields[kGroups][kFields][4];
  double& Field(std::size_t field, std::size_t state) {
    return fields[state / 4][field][state % 4];
  }
  double Field(std::size_t field, std::size_t state) const {
    return fields[state / 4][field][state % 4];
  }
  double* Fields(std::size_t field, std::size_t state) { return &Field(field, state); }
  uint16_t bin[kStates];
  uint16_t slot[kStates];
  uint64_t wrap_marks[WrapMarks::kWords];
  uint8_t frame_bits[WrapMarks::kFrameBytes];  // the stores of this frame that wrapped
};

// The polar pass goes over the slots in parts of kPartSlots (the first part
// also takes bins 0 and 2048), each part's bins a chain of their own: on
// threads, each part runs through a chunk of frames in frame order. A
// frame's sum S for the bound is the sum of its parts' sums in part order,
// however the parts ran.
constexpr std::size_t kPartSlots = kFastRun;
constexpr std::size_t kParts = kB / kPartSlots;

// How often a thread left the fast rules (for the profile), kept per thread.
struct alignas(64) PassCounts {
  int64_t libm_calls = 0, exact_bins = 0, recomputed = 0;
};

struct Constants {
  double threshold, low2, high2;  // g, and g^2 less and more a margin
  double ka, ks;                  // the analysis and synthesis factors
};

// -atan2(im, re) as libm gives it, counting the calls. For a real value
// the answer is fixed by the standard (+-0 and +-pi): no call.
double LibmPhase(double re, double im, int64_t& calls) {
  if (im == 0.0 && !std::signbit(im) && re != 0.0) return re > 0.0 ? -0.0 : -kPi;
  ++calls;
  return -std::atan2(im, re);
}

// The phase libm gives for the state's last value: known, or from the
// values of the frame before.
double KnownPhase(FastWork& w, std::size_t state, const double* before, PassCounts& counts) {
  if (w.Field(kLow, state) != w.Field(kHigh, state)) {
    const double* const at = before + SlotOffset(w.slot[state]);
    w.Field(kLow, state) = w.Field(kHigh, state) = LibmPhase(at[0], at[1], counts.libm_calls);
  }
  return w.Field(kLow, state);
}

// A kept bin's synthesis as the definition makes it, its running phase
// already the frame's.
void DefinitionBin(FastWork& w, const Constants& g, std::size_t state, double re, double im,
                   double& out_re, double& out_im, PassCounts& counts) {
  counts.libm_calls += 3;
  const double p = w.Field(kRunning, state) * g.ks;
  const double magnitude = std::hypot(re, im);
  out_re = magnitude * std::cos(p);
  out_im = -magnitude * std::sin(p);
}

// One bin by the definition's steps, with libm; the synthesis by rotation
// where it is in reach, else by the definition's cos and sin. Returns |X|1
// when the bin is kept, else 0.
double ExactBin(FastWork& w, const Constants& g, std::size_t state, double re, double im,
                bool gateable, const double* before, double& out_re, double& out_im,
                PassCounts& counts) {
  const double centre = w.Field(kCentre, state);
  out_re = 0.0;
  out_im = 0.0;
  if (re == 0.0 && im == 0.0) {
    // Nothing measured: no phase difference and the last phase stays, so
    // it must be known before the values of the frame before are lost.
    KnownPhase(w, state, before, counts);
    w.Field(kRunning, state) += (0.0 * g.ka + centre) - centre;
    return 0.0;
  }
  const double phase = LibmPhase(re, im, counts.libm_calls);
  double d = phase - KnownPhase(w, state, before, counts);
  while (d > kPiShort) d -= kTwoPiShort;
  while (d < -kPiShort) d += kTwoPiShort;
  w.Field(kRunning, state) += (d * g.ka + centre) - centre;
  w.Field(kLow, state) = w.Field(kHigh, state) = phase;
  if (gateable) {
    const double m2 = re * re + im * im;
    if (!(m2 > g.high2) && (m2 < g.low2 || (++counts.libm_calls, g.threshold > std::hypot(re, im))))
      return 0.0;
  }
  const double p = w.Field(kRunning, state) * g.ks;
  using V = OneLane::F64;
  V rotated_re, rotated_im;
  const auto far = RotateByPhase<OneLane>(V{re}, V{im}, V{p}, V{phase}, rotated_re, rotated_im);
  if (far[0] == 0) {
    out_re = rotated_re[0];
    out_im = rotated_im[0];
  } else {
    DefinitionBin(w, g, state, re, im, out_re, out_im, counts);
  }
  return std::fabs(re) + std::fabs(im);
}

// The frame's spectrum as the definition makes it, from the exact running
// phases the frame has left (running(state)): for a frame whose stored
// values the bound cannot vouch for.
template <class Running>
void DefinitionSpectrum(const FastWork& w, const Constants& g, const Running& running,
                        const double* values, double* spectrum, PassCounts& counts) {
  counts.libm_calls += 3 * (kStates - 1);
  for (std::size_t state = 1; state < kStates; ++state) {
    const std::size_t bin = w.bin[state];
    const double* const in = values + SlotOffset(w.slot[state]);
    double re, im;
    if (state == kStateBin0) {
      re = in[0];
      im = 0.0;
    } else if (state == kStateBinN) {
      re = in[1];
      im = 0.0;
    } else {
      re = in[0];
      im = in[1];
    }
    double magnitude = std::hypot(re, im);
    if (bin < kB && g.threshold > magnitude) magnitude = 0.0;
    const double p = running(state) * g.ks;
    double* const out = spectrum + SlotOffset(w.slot[state]);
    if (state == kStateBin0) {
      out[0] = magnitude * std::cos(p);
    } else if (state == kStateBinN) {
      out[1] = magnitude * std::cos(p);
    } else {
      out[0] = magnitude * std::cos(p);
      out[1] = -magnitude * std::sin(p);
    }
  }
}

// The real and imaginary parts of L slots from where the first lies; with
// four lanes in the order of slots 0, 2, 1, 3 (no crossing of 128-bit
// lanes), the states' order.
template <int L, class V>
ONDUL_SIMD_INLINE void Unpack(const double* at, V& re, V& im) {
  const V a = simd::Load<V>(at), b = simd::Load<V>(at + L);
  if constexpr (L == 2) {
    re = __builtin_shufflevector(a, b, 0, 2);
    im = __builtin_shufflevector(a, b, 1, 3);
  } else {
    re = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    im = __builtin_shufflevector(a, b, 1, 5, 3, 7);
  }
}

// The polar pass over the slots of one part, Isa::kDoubles at a time, into
// the spectrum y: the chain of phases by the interval rule, the kept bins by
// rotation, and each bin the rule cannot settle left for ExactBin. Slot 0
// (bins 0 and 2048, real) is run along in lane 0 on scratch state and put
// right at the end of part 0. Returns the part's sum of |X|1 over the kept
// bins (for the bound).
struct PolarPass {
  template <class Isa>
  ONDUL_SIMD_INLINE static double Run(FastWork& w, const Constants& g, const double* values,
                                      const double* before, double* y, std::size_t part,
                                      PassCounts& counts) {
    using V = typename Isa::F64;
    using M = typename Isa::M64;
    constexpr int L = Isa::kDoubles;
    const std::size_t first = part * kPartSlots, end = first + kPartSlots;
    uint16_t undecided[kPartSlots];     // states the interval rule cannot settle
    uint16_t out_of_reach[kPartSlots];  // kept states beyond the rotation's reach
    uint16_t kept_vectors[kPartSlots];  // first states of the vectors with kept bins
    const M sign = simd::Splat<M>(INT64_MIN);
    const M exponent = simd::Splat<M>(kExponentBits);
    const M down = (M)simd::Splat<V>(-kTwoPiShort), up = (M)simd::Splat<V>(kTwoPiShort);
    const double high2 = g.high2, low2 = g.low2, ka = g.ka, ks = g.ks;
    V sum{};
    std::size_t count = 0, vectors = 0;
    // First the estimates, apart from the chain that needs them: each loop's
    // steps then depend on one another less far.
    for (std::size_t p = first; p < end; p += L) {
      V re, im;
      Unpack<L>(values + SlotOffset(p), re, im);
      V hi, lo;
      EstimatePhase<Isa>(re, im, hi, lo);
      simd::Store(w.Fields(kPhaseHi, p), hi);
      simd::Store(w.Fields(kPhaseLo, p), lo);
      simd::Store(w.Fields(kSquare, p), re * re + im * im);
    }
    for (std::size_t p = first; p < end; p += L) {
      const std::size_t offset = SlotOffset(p);  // L slots, all in one run
      const V hi = simd::Load<V>(w.Fields(kPhaseHi, p)), lo = simd::Load<V>(w.Fields(kPhaseLo, p));
      const V phase = hi + lo;
      // The doubles libm can give: within one ulp of the exact angle, an
      // ulp of the binade above where the angle may lie there.
      const V top = MulAdd<Isa>((V)((M)phase & ~sign), simd::Splat<V>(1 + 0x1p-50),
                                simd::Splat<V>(kPhaseSlack));
      const V width = (V)((M)top & exponent) * 0x1p-52 + kPhaseSlack;
      const V low = hi + (lo - width), high = hi + (lo + width);
      const V last_low = simd::Load<V>(w.Fields(kLow, p)),
              last_high = simd::Load<V>(w.Fields(kHigh, p));
      V d_low = low - last_high, d_high = high - last_low;
      // The wrap of the lower end, the same for the upper one unless it
      // then lies beyond the limit.
      const V wrap = (V)(((M)(d_low > kPiShort) & down) | ((M)(d_low < -kPiShort) & up));
      d_low = d_low + wrap;
      d_high = d_high + wrap;
      const V centre = simd::Load<V>(w.Fields(kCentre, p));
      const V step_low = (d_low * ka + centre) - centre;
      const V step_high = (d_high * ka + centre) - centre;
      const V running = simd::Load<V>(w.Fields(kRunning, p));
      const V next = running + step_low;
      const V m2 = simd::Load<V>(w.Fields(kSquare, p));
      // With no threshold high2 is 0, below every magnitude that settles.
      const M kept = m2 > high2;
      M unsettled =
          (step_low != step_high) | (d_high >= kPiShort) | (m2 <= kTiny) | (~kept & (m2 >= low2));
      // The state as if every lane settled; the others are put back below.
      simd::Store(w.Fields(kLow, p), low);
      simd::Store(w.Fields(kHigh, p), high);
      simd::Store(w.Fields(kRunning, p), next);
      simd::Store(w.Fields(kPhaseHi, p), phase);
      simd::Store(w.Fields(kPhaseLo, p), next * ks);
      const M settled_kept = kept & ~unsettled;
      simd::Store(w.Fields(kKept, p), (V)settled_kept);
      // Out (0, 0) unless kept: those vectors are listed for the synthesis.
      simd::Store(y + offset, V{});
      simd::Store(y + offset + L, V{});
      if (simd::LaneBits(settled_kept) != 0) kept_vectors[vectors++] = static_cast<uint16_t>(p);
      // Lanes left unsettled are rare: one test of all lanes at once.
      if (simd::LaneBits(unsettled) != 0)
        for (int lane = 0; lane < L; ++lane) {
          const std::size_t state = p + static_cast<std::size_t>(lane);
          if (unsettled[lane] == 0 || state == 0) continue;
          w.Field(kLow, state) = last_low[lane];
          w.Field(kHigh, state) = last_high[lane];
          w.Field(kRunning, state) = running[lane];
          undecided[count++] = static_cast<uint16_t>(state);
        }
    }
    // Then the kept bins' synthesis, by rotation where it is in reach.
    std::size_t far = 0;
    for (std::size_t v = 0; v < vectors; ++v) {
      const std::size_t p = kept_vectors[v];
      const std::size_t offset = SlotOffset(p);
      const M kept = (M)simd::Load<V>(w.Fields(kKept, p));
      V out_a, out_b;
      {  // one vector's synthesis
        V re, im, out_re, out_im;
        Unpack<L>(values + offset, re, im);
        const V phase = simd::Load<V>(w.Fields(kPhaseHi, p));
        const V synthesis = simd::Load<V>(w.Fields(kPhaseLo, p));
        const M beyond = RotateByPhase<Isa>(re, im, synthesis, phase, out_re, out_im) & kept;
        out_re = (V)((M)out_re & kept);
        out_im = (V)((M)out_im & kept);
        sum += (V)((M)((V)((M)re & ~sign) + (V)((M)im & ~sign)) & kept);
        if constexpr (L == 2) {
          out_a = __builtin_shufflevector(out_re, out_im, 0, 2);
          out_b = __builtin_shufflevector(out_re, out_im, 1, 3);
        } else {
          out_a = __builtin_shufflevector(out_re, out_im, 0, 4, 2, 6);
          out_b = __builtin_shufflevector(out_re, out_im, 1, 5, 3, 7);
        }
        if (simd::LaneBits(beyond) != 0)
          for (int lane = 0; lane < L; ++lane)
            if (beyond[lane] != 0 && p + static_cast<std::size_t>(lane) != 0)
              out_of_reach[far++] = static_cast<uint16_t>(p + static_cast<std::size_t>(lane));
      }
      simd::Store(y + offset, out_a);
      simd::Store(y + offset + L, out_b);
    }
    for (std::size_t k = 0; k < far; ++k) {
      const std::size_t state = out_of_reach[k];
      const std::size_t at = SlotOffset(w.slot[state]);
      DefinitionBin(w, g, state, values[at], values[at + 1], y[at], y[at + 1], counts);
    }
    double total = 0.0;
    for (int lane = 0; lane < L; ++lane) total += sum[lane];
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t state = undecided[k];
      const std::size_t at = SlotOffset(w.slot[state]);
      total +=
          ExactBin(w, g, state, values[at], values[at + 1], true, before, y[at], y[at + 1], counts);
    }
    counts.exact_bins += static_cast<int64_t>(count);
    if (part != 0) return total;
    // Slot 0: bins 0 and 2048, real, by the exact rules; bin 2048 is never
    // gated, and bin 0's imaginary part has no place in the packed layout.
    double discard;
    total += ExactBin(w, g, kStateBin0, values[0], 0.0, true, before, y[0], discard, counts);
    total += ExactBin(w, g, kStateBinN, values[1], 0.0, false, before, y[1], discard, counts);
    return total;
  }
};

// The frame's values windowed, scaled to sample units, truncated and added
// (or, to take a frame back, subtracted) with 16-bit wrap-around, eight at
// a time. Adding, it answers the least distance of a scaled value from a
// whole number other than 0. The reference adds 0.0 to turn -0 into 0, which truncation
// does as well: no add here. Adding, it sets in bits the bit of each store
// that wraps (the sample's value before it and the truncated value add up
// to one outside the 16-bit range), a byte for eight samples.
template <class Isa, bool add>
ONDUL_SIMD_INLINE double StoreFrame(const double* x, const double* window, int16_t* out,
                                    uint8_t* bits) {
  using V = typename Isa::F64;
  using I8 = simd::Vector<int32_t, 8>;
  using U8 = simd::Vector<uint16_t, 8>;
  using W8 = simd::Vector<uint32_t, 8>;
  constexpr int L = Isa::kDoubles;
  V nearest = simd::Splat<V>(1.0);
  const auto scaled = [&](const double* in, const double* w) {
    const V v = (simd::Load<V>(in) * simd::Load<V>(w)) * kFullScale;
    if constexpr (add) {
      // Truncation changes only at whole numbers other than 0: below 1/2
      // the distance counts as 1/2.
      const V size = simd::Abs(v), away = size > 0.5 ? size : simd::Splat<V>(0.5);
      const V distance = simd::Abs(away - RoundToWhole(away));
      nearest = distance < nearest ? distance : nearest;
    }
    return simd::TruncToInt32<Isa>(v);
  };
  for (std::size_t j = 0; j < kN; j += 2 * kFastRun) {
    const double* const run = x + SlotOffset(j / 2);
    for (std::size_t i = 0; i < 2 * kFastRun; i += 8) {
      const double* const in = run + i;
      const double* const w = window + j + i;
      I8 whole;
      if constexpr (L == 2) {
        const auto a = scaled(in, w), b = scaled(in + 2, w + 2);
        const auto c = scaled(in + 4, w + 4), d = scaled(in + 6, w + 6);
        const auto ab = __builtin_shufflevector(a, b, 0, 1, 2, 3);
        const auto cd = __builtin_shufflevector(c, d, 0, 1, 2, 3);
        whole = __builtin_shufflevector(ab, cd, 0, 1, 2, 3, 4, 5, 6, 7);
      } else {
        whole =
            __builtin_shufflevector(scaled(in, w), scaled(in + 4, w + 4), 0, 1, 2, 3, 4, 5, 6, 7);
      }
      const U8 low = __builtin_convertvector(whole, U8);  // the low 16 bits
      const U8 stored = simd::Load<U8>(out + j + i);
      if constexpr (add) {
        const auto wide =
            (I8)((W8) __builtin_convertvector((simd::Vector<int16_t, 8>)stored, I8) + (W8)whole);
        bits[(j + i) / 8] = static_cast<uint8_t>(simd::LaneBits32<Isa>(simd::Outside16<Isa>(wide)));
      }
      simd::Store(out + j + i, add ? stored + low : stored - low);  // wrapping
    }
  }
  double least = nearest[0];
  for (int lane = 1; lane < L; ++lane) least = std::min(least, nearest[lane]);
  return least;
}

// The frame's values windowed, scaled to sample units and truncated, as
// StoreFrame adds them, into whole (natural order); answers the least
// distance as StoreFrame does. For the frames on threads, whose stores are
// made later, output range by output range.
template <class Isa>
ONDUL_SIMD_INLINE double Contributions(const double* x, const double* window, int32_t* whole) {
  using V = typename Isa::F64;
  constexpr int L = Isa::kDoubles;
  V nearest = simd::Splat<V>(1.0);
  for (std::size_t j = 0; j < kN; j += 2 * kFastRun) {
    const double* const run = x + SlotOffset(j / 2);
    for (std::size_t i = 0; i < 2 * kFastRun; i += L) {
      const V v = (simd::Load<V>(run + i) * simd::Load<V>(window + j + i)) * kFullScale;
      const V size = simd::Abs(v), away = size > 0.5 ? size : simd::Splat<V>(0.5);
      const V distance = simd::Abs(away - RoundToWhole(away));
      nearest = distance < nearest ? distance : nearest;
      const auto t = simd::TruncToInt32<Isa>(v);
      for (int lane = 0; lane < L; ++lane) whole[j + i + static_cast<std::size_t>(lane)] = t[lane];
    }
  }
  double least = nearest[0];
  for (int lane = 1; lane < L; ++lane) least = std::min(least, nearest[lane]);
  return least;
}

// A frame's truncated values added into count samples of out with 16-bit
// wrap-around, marking in wrapped (a byte per sample) each store that
// wraps, as StoreFrame does. Frames over one sample must come in frame
// order: whether a store wraps depends on the value before it.
// Written plainly, for the compiler to vectorise on each path.
struct AddContributions {
  template <class Isa>
  ONDUL_SIMD_INLINE static void Run(const int32_t* whole, int16_t* out, uint8_t* wrapped,
                                    std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) {
      const uint32_t sum = static_cast<uint32_t>(out[j]) + static_cast<uint32_t>(whole[j]);
      wrapped[j] |= static_cast<uint8_t>(static_cast<uint32_t>(sum) + 32768u > 65535u);
      out[j] = static_cast<int16_t>(static_cast<uint16_t>(sum));
    }
  }
};

// Samples in full-scale units, each rounded as the division rounds.
struct ToUnits {
  template <class Isa>
  ONDUL_SIMD_INLINE static void Run(const int16_t* samples, std::size_t n, double* units) {
    using V = typename Isa::F64;
    constexpr std::size_t L = Isa::kDoubles;
    std::size_t i = 0;
    for (; i + L <= n; i += L) {
      const V v = simd::LoadSamples<Isa>(samples + i);
      if constexpr (Isa::kFused) {
        // The product by the reciprocal, corrected by its residual (exact
        // with a fused multiply-add): rounded as the quotient for every
        // 16-bit value, which the tests check, and cheaper than a division.
        const V reciprocal = simd::Splat<V>(1.0 / kFullScale);
        const V q = v * reciprocal;
        const V residual = simd::Fma<Isa>(-q, simd::Splat<V>(kFullScale), v);
        simd::Store(units + i, simd::Fma<Isa>(residual, reciprocal, q));
      } else {
        simd::Store(units + i, v / kFullScale);
      }
    }
    for (; i < n; ++i) units[i] = samples[i] / kFullScale;
  }
};

void ToUnitsPlain(const int16_t* samples, std::size_t n, double* units) {
  for (std::size_t i = 0; i < n; ++i) units[i] = samples[i] / kFullScale;
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The memories as the definition leaves them, from the states after the last
// frame, whose values are last.
void LeaveMemories(FastWork& w, const double* last, PhaseMemories& memories, PassCounts& counts) {
  for (std::size_t state = 1; state < kStates; ++state) {
    const std::size_t bin = w.bin[state];
    memories.analysis[kGateChannel][bin] = KnownPhase(w, state, last, counts);
    memories.synthesis[kGateChannel][bin] = w.Field(kRunning, state);
  }
}

// Spans of fewer frames than this stay on the calling thread: below it the
// workers' start and the chunks' trips through memory cost about what the
// workers save.
constexpr int64_t kThreadedFrames = 2048;
// On threads the frames go by chunks of kChunkFrames, in a pipeline of four
// steps, each step of chunk k one wave behind the one before it: the
// forward transforms of chunk k + 1, the chains of chunk k, the inverse
// transforms of chunk k - 1, the stores of chunk k - 2 (by blocks of kBlock
// samples); the waves one after the other in one run of the threads. Its
// work memory is had once for the call.
constexpr std::size_t kChunkFrames = 128;
constexpr std::size_t kChunkSpan = (kChunkFrames - 1) * kGateHop + kN;
constexpr std::size_t kBlock = 4096;

std::size_t Blocks(std::size_t samples) { return (samples + kBlock - 1) / kBlock; }

// The items of one wave of the pipeline taken and finished, on lines of
// their own.
struct alignas(64) WaveCounts {
  std::atomic<std::size_t> next{0}, done{0};
};
// Turns a thread waits for a wave by looking alone before it gives its
// processor up at each turn.
constexpr unsigned kBusyTurns = 1000;

// The pipeline's frames in flight: the analysed values of each frame of
// three chunks; of two, the spectrum each hands its inverse transform, the
// running phases each left (for a frame recomputed), the sums of its parts
// and its truncated values to store; a byte per sample of the stores of a
// chunk that wrapped; and each thread's converted source, a frame's array
// where its transforms run (one filled from memory at once is faster to
// transform than one met line by line in the transform's order) and
// counts.
class ChunkMemory {
 public:
  explicit ChunkMemory(unsigned threads) noexcept
      : block_(3 * Size(kChunkFrames * kValues) +
               2 * (Size(kChunkFrames * kValues) +
                    Size(kChunkFrames * kRunningStride * sizeof(double)) +
                    Size(kParts * kChunkFrames * sizeof(double)) +
                    Size(kChunkFrames * kN * sizeof(int32_t))) +
               Size(kChunkSpan) + threads * (2 * Size(kValues) + sizeof(PassCounts)) + kLine) {
    if (!block_) return;
    uintptr_t at = reinterpret_cast<uintptr_t>(block_.get());
    at = (at + kLine - 1) & ~uintptr_t{kLine - 1};
    const auto take = [&at](std::size_t bytes) {
      const uintptr_t here = at;
      at += Size(bytes);
      return reinterpret_cast<void*>(here);
    };
    for (double*& v : values_) v = static_cast<double*>(take(kChunkFrames * kValues));
    for (int i = 0; i < 2; ++i) {
      spectra_[i] = static_cast<double*>(take(kChunkFrames * kValues));
      running_[i] = static_cast<double*>(take(kChunkFrames * kRunningStride * sizeof(double)));
      sums_[i] = static_cast<double*>(take(kParts * kChunkFrames * sizeof(double)));
      whole_[i] = static_cast<int32_t*>(take(kChunkFrames * kN * sizeof(int32_t)));
    }
    marks = static_cast<uint8_t*>(take(kChunkSpan));
    std::memset(marks, 0, kChunkSpan);
    units_ = static_cast<double*>(take(threads * 2 * kValues));
    counts = new (take(threads * sizeof(PassCounts))) PassCounts[threads];
  }
  explicit operator bool() const { return static_cast<bool>(block_); }

  // Of frame c of chunk k.
  double* Values(int64_t k, std::size_t c) { return values_[k % 3] + c * kFastLength; }
  double* Spectrum(int64_t k, std::size_t c) { return spectra_[k % 2] + c * kFastLength; }
  double* Running(int64_t k, std::size_t c) { return running_[k % 2] + c * kRunningStride; }
  // Part by part, that each part's thread writes lines of its own.
  double& Sum(int64_t k, std::size_t part, std::size_t c) {
    return sums_[k % 2][part * kChunkFrames + c];
  }
  int32_t* Whole(int64_t k, std::size_t c) { return whole_[k % 2] + c * kN; }
  double* Units(unsigned thread) { return units_ + 2 * thread * kFastLength; }
  double* Scratch(unsigned thread) { return units_ + (2 * thread + 1) * kFastLength; }

  uint8_t* marks = nullptr;
  PassCounts* counts = nullptr;

 private:
  static constexpr std::size_t kLine = 64;
  static constexpr std::size_t kValues = kFastLength * sizeof(double);
  // Whole lines per frame, each part's states on lines of their own.
  static constexpr std::size_t kRunningStride = (kStates + 7) & ~std::size_t{7};
  static constexpr std::size_t Size(std::size_t bytes) {
    return (bytes + kLine - 1) & ~(kLine - 1);
  }
  WorkArray<unsigned char> block_;
  double* values_[3] = {};
  double *spectra_[2] = {}, *running_[2] = {}, *sums_[2] = {};
  int32_t* whole_[2] = {};
  double* units_ = nullptr;
};

// The form of a kernel for the path Isa, to be called from code compiled for
// no path in particular (a thread's part).
template <class Isa, class Kernel, class Sig>
constexpr auto FormFor() {
  using F = simd::Forms<Kernel, Sig>;
#if defined(ONDUL_SIMD_AVX2)
  if constexpr (std::is_same_v<Isa, simd::Avx2>) return &F::OnAvx2;
#endif
  return &F::OnBaseline;
}

// Frames ahead that a part's chain asks for.
constexpr std::size_t kAhead = 4;

// One part's chain of bins through the m frames of chunk k, in frame order
// (the first frame's previous one the last of chunk k - 1), each frame's
// running phases kept for a recomputation.
struct ChainPart {
  template <class Isa>
  ONDUL_SIMD_INLINE static void Run(FastWork* w, const Constants* g, ChunkMemory* chunk, int64_t k,
                                    std::size_t m, std::size_t part, PassCounts* counts) {
    const std::size_t first = part * kPartSlots;
    const std::size_t slice = SlotOffset(first);  // the part's run of slots
    for (std::size_t c = 0; c < m; ++c) {
      // Each frame's lines come from the threads that transformed it: asked
      // for a few frames ahead, they arrive while the frames before them run.
      if (c + kAhead < m) {
        const char* const values =
            reinterpret_cast<const char*>(chunk->Values(k, c + kAhead) + slice);
        const char* const y = reinterpret_cast<const char*>(chunk->Spectrum(k, c + kAhead) + slice);
        const char* const running =
            reinterpret_cast<const char*>(chunk->Running(k, c + kAhead) + first);
        for (std::size_t line = 0; line < 2 * kPartSlots * sizeof(double); line += 64) {
          __builtin_prefetch(values + line, 0);
          __builtin_prefetch(y + line, 1);
        }
        for (std::size_t line = 0; line < kPartSlots * sizeof(double); line += 64)
          __builtin_prefetch(running + line, 1);
      }
      const double* const before =
          c > 0 ? chunk->Values(k, c - 1) : chunk->Values(k + 2, kChunkFrames - 1);
      chunk->Sum(k, part, c) = PolarPass::Run<Isa>(*w, *g, chunk->Values(k, c), before,
                                                   chunk->Spectrum(k, c), part, *counts);
      double* const running = chunk->Running(k, c);
      for (std::size_t state = first; state < first + kPartSlots; ++state)
        running[state] = w->Field(kRunning, state);
      if (part == 0) {
        running[kStateBin0] = w->Field(kRunning, kStateBin0);
        running[kStateBinN] = w->Field(kRunning, kStateBinN);
      }
    }
  }
};

// Frame c of chunk k from its spectrum to the values to store: the inverse
// transform, and the definition's frame where the bound cannot vouch for
// the values, as on one thread.
struct FinishFrame {
  template <class Isa>
  ONDUL_SIMD_INLINE static void Run(const FastWork* w, const Constants* g, ChunkMemory* chunk,
                                    int64_t k, std::size_t c, double bound_per_unit,
                                    double* spectrum, PassCounts* counts) {
    double kept_sum = 0.0;
    for (std::size_t part = 0; part < kParts; ++part) kept_sum += chunk->Sum(k, part, c);
    std::memcpy(spectrum, chunk->Spectrum(k, c), kFastLength * sizeof(double));
    int32_t* const whole = chunk->Whole(k, c);
    InverseBitReversed(spectrum, w->tables);
    const double nearest = Contributions<Isa>(spectrum, w->synthesis, whole);
    if (kept_sum > 0.0 && nearest <= kept_sum * bound_per_unit) {
      const double* const running = chunk->Running(k, c);
      DefinitionSpectrum(
          *w, *g, [running](std::size_t state) { return running[state]; }, chunk->Values(k, c),
          spectrum, *counts);
      InverseBitReversed(spectrum, w->tables);
      Contributions<Isa>(spectrum, w->synthesis, whole);
      ++counts->recomputed;
    }
  }
};

// The whole gate on a vector path.
struct FastGate {
  template <class Isa>
  ONDUL_SIMD_INLINE static bool Run(const int16_t* source, int16_t* destination, int64_t n,
                                    double threshold, PhaseMemories& memories, int64_t& wrapped,
                                    GateProfile* profile) {
    // With no frame, or no memory, nothing changes, the memories' scales
    // included, as with the reference.
    const int64_t frames = GateFrames(n);
    if (frames == 0) return true;
    // One block, with room to start it on a cache line.
    const WorkArray<unsigned char> block(sizeof(FastWork) + alignof(FastWork));
    if (!block) return false;
    ScaleAnalysis(memories, kB, kGateInterpolation, kSampleRate);
    ScaleSynthesis(memories, kB, kGateInterpolation, kSampleRate);
    // The rotation's angles are small only for scales that cancel, as the
    // vocoder's do.
    if (memories.analysis_spacing != memories.synthesis_spacing ||
        std::fabs(memories.analysis_factor * memories.synthesis_factor - 1.0) > 1e-12)
      return GateReference(source, destination, n, threshold, memories, wrapped);
    const uintptr_t at = reinterpret_cast<uintptr_t>(block.get());
    const uintptr_t aligned = (at + alignof(FastWork) - 1) & ~uintptr_t{alignof(FastWork) - 1};
    FastWork& w = *new (block.get() + (aligned - at)) FastWork;
    WrapMarks marks(w.wrap_marks);
    uint8_t* const bits = w.frame_bits;
    BuildFastFftTables(w.tables);
    BuildFrameWindows(w.analysis, w.synthesis, kN, kGateInterpolation);
    double window_top = 0.0;
    for (std::size_t i = 0; i < kN; ++i) {
      w.analysis[i] *= 1.0 / static_cast<double>(kN);
      w.synthesis[i] *= 2.0;
      window_top = std::max(window_top, std::fabs(w.synthesis[i]));
    }
    const double bound_per_unit = kFrameBound * window_top * kFullScale;
    double* const analysis_phases = memories.analysis[kGateChannel];
    double* const synthesis_phases = memories.synthesis[kGateChannel];
    const double fa = memories.analysis_spacing;
    // The states: with four lanes those of each four slots lie in the order
    // (0, 2, 1, 3), the order in which the pass unpacks them without
    // crossing 128-bit lanes.
    for (std::size_t state = 0; state < kStates; ++state) {
      std::size_t slot = state, bin;
      if (state == kStateBin0) {
        slot = 0;
        bin = 0;
      } else if (state == kStateBinN) {
        slot = 0;
        bin = kB;
      } else {
        if (Isa::kDoubles == 4)
          slot = (state & ~std::size_t{3}) | ((state & 1) << 1) | ((state >> 1) & 1);
        bin = w.tables.slot_of_bin[slot];  // bit reversal is its own inverse
      }
      w.slot[state] = static_cast<uint16_t>(slot);
      w.bin[state] = static_cast<uint16_t>(bin);
      const bool scratch = state == 0;
      w.Field(kLow, state) = w.Field(kHigh, state) = scratch ? 0.0 : analysis_phases[bin];
      w.Field(kRunning, state) = scratch ? 0.0 : synthesis_phases[bin];
      w.Field(kCentre, state) = scratch ? 0.0 : static_cast<double>(bin) * fa;
    }

    // No threshold above 0 keeps every bin: a squared threshold of 0.
    const double g2 = threshold > 0.0 ? threshold * threshold : 0.0;
    const Constants g{threshold, g2 * (1.0 - kGateMargin), g2 * (1.0 + kGateMargin),
                      memories.analysis_factor, memories.synthesis_factor};
    const int64_t span = GateSpan(n);
    // Overlapping runs: each frame must read what the frames before it added.
    const uintptr_t s0 = reinterpret_cast<uintptr_t>(source);
    const uintptr_t d0 = reinterpret_cast<uintptr_t>(destination);
    const uintptr_t bytes = static_cast<uintptr_t>(span) * sizeof(int16_t);
    const bool overlap = s0 < d0 + bytes && d0 < s0 + bytes;
    PassCounts counts;
    if (!overlap && !profile && frames >= kThreadedFrames) {
      const unsigned threads = threads::Count();
      if (threads > 1 && OnThreads<Isa>(w, g, source, destination, frames, bound_per_unit, threads,
                                        memories, wrapped))
        return true;
    }
    int64_t converted_from = 0, converted_to = 0;  // source samples held in w.source

    for (int64_t k = 0; k < frames; ++k) {
      const int64_t frame_start = profile ? Now() : 0;
      const int64_t start = k * static_cast<int64_t>(kGateHop);
      const double* in;
      if (overlap) {
        ToUnits::Run<Isa>(source + start, kN, w.source);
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
          ToUnits::Run<Isa>(source + start + from, static_cast<std::size_t>(to - start - from),
                            w.source + from);
          converted_to = to;
        }
        in = w.source + (start - converted_from);
      }
      double* const values = w.values[k & 1];
      const double* const before = w.values[(k + 1) & 1];
      const int64_t t0 = profile ? Now() : 0;
      ForwardWindowed(in, w.analysis, values, w.tables);
      const int64_t t1 = profile ? Now() : 0;
      double kept_sum = 0.0;
      for (std::size_t part = 0; part < kParts; ++part)
        kept_sum += PolarPass::Run<Isa>(w, g, values, before, w.spectrum, part, counts);
      const int64_t t2 = profile ? Now() : 0;
      InverseBitReversed(w.spectrum, w.tables);
      if (profile) {
        const int64_t t3 = Now();
        profile->transform_ns += (t1 - t0) + (t3 - t2);
        profile->polar_ns += t2 - t1;
      }
      int16_t* const out = destination + start;
      const double nearest = StoreFrame<Isa, true>(w.spectrum, w.synthesis, out, bits);
      if (kept_sum > 0.0 && nearest <= kept_sum * bound_per_unit) {
        // A stored value might truncate otherwise: the definition's frame,
        // whose bits replace those of the frame taken back.
        StoreFrame<Isa, false>(w.spectrum, w.synthesis, out, bits);
        DefinitionSpectrum(
            w, g, [&w](std::size_t state) { return w.Field(kRunning, state); }, values, w.spectrum,
            counts);
        InverseBitReversed(w.spectrum, w.tables);
        StoreFrame<Isa, true>(w.spectrum, w.synthesis, out, bits);
        ++counts.recomputed;
      }
      marks.Merge(bits, start);
      if (profile)
        profile->fastest_frame_ns = std::min(profile->fastest_frame_ns, Now() - frame_start);
    }

    LeaveMemories(w, w.values[(frames - 1) & 1], memories, counts);
    if (profile) {
      profile->exact_bins += counts.exact_bins;
      profile->recomputed_frames += counts.recomputed;
      profile->frames += frames;
      profile->libm_calls += counts.libm_calls;
    }
    wrapped += marks.Count();
    return true;
  }

  // The frames of a span whose source and destination do not overlap, on
  // threads, by the pipeline of chunks: every value is the one the pass on
  // one thread computes, each part's chain of bins running in frame order
  // and each sample's frames added in frame order. False, with nothing
  // done, when the work memory cannot be had.
  template <class Isa>
  ONDUL_SIMD_INLINE static bool OnThreads(FastWork& w, const Constants& g, const int16_t* source,
                                          int16_t* destination, int64_t frames,
                                          double bound_per_unit, unsigned threads,
                                          PhaseMemories& memories, int64_t& wrapped) {
    const int64_t chunks =
        (frames + static_cast<int64_t>(kChunkFrames) - 1) / static_cast<int64_t>(kChunkFrames);
    const std::size_t wave_count = static_cast<std::size_t>(chunks) + 3;
    ChunkMemory chunk(threads);
    const WorkArray<unsigned char> wave_block((wave_count + 1) * sizeof(WaveCounts));
    if (!chunk || !wave_block) return false;
    const uintptr_t at = reinterpret_cast<uintptr_t>(wave_block.get());
    const uintptr_t aligned = (at + alignof(WaveCounts) - 1) & ~uintptr_t{alignof(WaveCounts) - 1};
    WaveCounts* const waves = new (wave_block.get() + (aligned - at)) WaveCounts[wave_count];
    threads::Team team(threads);
    const auto convert = FormFor<Isa, ToUnits, void(const int16_t*, std::size_t, double*)>();
    const auto add =
        FormFor<Isa, AddContributions, void(const int32_t*, int16_t*, uint8_t*, std::size_t)>();
    const auto chain = FormFor<Isa, ChainPart,
                               void(FastWork*, const Constants*, ChunkMemory*, int64_t, std::size_t,
                                    std::size_t, PassCounts*)>();
    const auto finish = FormFor<Isa, FinishFrame,
                                void(const FastWork*, const Constants*, ChunkMemory*, int64_t,
                                     std::size_t, double, double*, PassCounts*)>();
    const auto in_chunk = [&](int64_t k) {
      return k < 0 || k >= chunks ? std::size_t{0}
                                  : static_cast<std::size_t>(std::min<int64_t>(
                                        frames - k * static_cast<int64_t>(kChunkFrames),
                                        static_cast<int64_t>(kChunkFrames)));
    };
    const auto samples_of = [&](int64_t k) { return (in_chunk(k) - 1) * kGateHop + kN; };
    const auto items = [&](int64_t k) {
      const std::size_t chains = in_chunk(k) > 0 ? kParts : 0;
      const std::size_t stores = in_chunk(k - 2) > 0 ? Blocks(samples_of(k - 2)) : 0;
      return chains + in_chunk(k + 1) + in_chunk(k - 1) + stores;
    };
    // Item i of wave k: in order, the chains of chunk k, the forward
    // transforms of chunk k + 1, the inverse transforms of chunk k - 1, the
    // stores of chunk k - 2.
    const auto item = [&](int64_t k, std::size_t i, unsigned thread) {
      const std::size_t chains = in_chunk(k) > 0 ? kParts : 0;
      if (i < chains) {
        chain(&w, &g, &chunk, k, in_chunk(k), i, &chunk.counts[thread]);
        return;
      }
      i -= chains;
      if (i < in_chunk(k + 1)) {
        const int64_t frame =
            (k + 1) * static_cast<int64_t>(kChunkFrames) + static_cast<int64_t>(i);
        double* const units = chunk.Units(thread);
        convert(source + frame * static_cast<int64_t>(kGateHop), kN, units);
        double* const values = chunk.Scratch(thread);
        ForwardWindowed(units, w.analysis, values, w.tables);
        std::memcpy(chunk.Values(k + 1, i), values, kFastLength * sizeof(double));
        return;
      }
      i -= in_chunk(k + 1);
      if (i < in_chunk(k - 1)) {
        finish(&w, &g, &chunk, k - 1, i, bound_per_unit, chunk.Scratch(thread),
               &chunk.counts[thread]);
        return;
      }
      i -= in_chunk(k - 1);
      const std::size_t m = in_chunk(k - 2), samples = samples_of(k - 2);
      const std::size_t a = i * kBlock, b = std::min(a + kBlock, samples);
      const std::size_t first = a >= kN ? (a - kN) / kGateHop + 1 : 0;
      const std::size_t last = std::min(m - 1, (b - 1) / kGateHop);
      int16_t* const out = destination + (k - 2) * static_cast<int64_t>(kChunkFrames * kGateHop);
      for (std::size_t c = first; c <= last; ++c) {
        const std::size_t start = c * kGateHop;
        const std::size_t from = std::max(a, start), to = std::min(b, start + kN);
        add(chunk.Whole(k - 2, c) + (from - start), out + from, chunk.marks + from, to - from);
      }
    };
    // After wave k's stores, the samples no later frame covers are final;
    // the marks of the rest move down for the next chunk.
    int64_t marked = 0;
    const auto between = [&](int64_t k) {
      if (in_chunk(k - 2) == 0) return;
      const std::size_t samples = samples_of(k - 2);
      const std::size_t final_samples = k - 1 < chunks ? in_chunk(k - 2) * kGateHop : samples;
      for (std::size_t i = 0; i < final_samples; ++i) marked += chunk.marks[i];
      std::memmove(chunk.marks, chunk.marks + final_samples, samples - final_samples);
      std::memset(chunk.marks + (samples - final_samples), 0,
                  kChunkSpan - (samples - final_samples));
    };
    // The waves k = -1 to chunks + 1 in one run of the team: each thread
    // takes the next item of the wave under way, the one that finishes its
    // last item does what comes between and opens the next, and a thread
    // with no item left waits for that (a few turns of a loop, then giving
    // its processor up at each turn). Any thread may do any item, so a
    // worker that starts late, or never, only leaves more to the others.
    std::atomic<int64_t> current{-1};
    team.Run(threads, [&](std::size_t, unsigned thread) {
      for (int64_t k = current.load(std::memory_order_acquire); k <= chunks + 1;
           k = current.load(std::memory_order_acquire)) {
        WaveCounts& wave = waves[k + 1];
        const std::size_t total = items(k);
        for (std::size_t i; (i = wave.next.fetch_add(1, std::memory_order_relaxed)) < total;) {
          item(k, i, thread);
          if (wave.done.fetch_add(1, std::memory_order_acq_rel) + 1 == total) {
            between(k);
            current.store(k + 1, std::memory_order_release);
          }
        }
        for (unsigned turns = 0; current.load(std::memory_order_acquire) == k; ++turns)
          if (turns >= kBusyTurns) std::this_thread::yield();
      }
    });
    PassCounts counts;
    LeaveMemories(w, chunk.Values(chunks - 1, in_chunk(chunks - 1) - 1), memories, counts);
    wrapped += marked;
    return true;
  }
};

bool PlainGate(const int16_t* source, int16_t* destination, int64_t n, double threshold,
               PhaseMemories& memories, int64_t& wrapped, GateProfile*) {
  return GateReference(source, destination, n, threshold, memories, wrapped);
}

}  // namespace

void ToFullScale(const int16_t* samples, std::size_t n, double* units) {
  simd::Pick<ToUnits>(ToUnitsPlain)(samples, n, units);
}

bool SpectralGate(const int16_t* source, int16_t* destination, int64_t n, double threshold,
                  PhaseMemories& memories, int64_t& wrapped, GateProfile* profile) {
  return simd::Pick<FastGate>(PlainGate)(source, destination, n, threshold, memories, wrapped,
                                         profile);
}

}  // namespace ondul::spectral
