#include "edit/copy_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/sample.h"
#include "core/simd.h"

namespace ondul::edit {
namespace {

uintptr_t Address(const int16_t* p) { return reinterpret_cast<uintptr_t>(p); }

bool Disjoint(const int16_t* s, const int16_t* d, int32_t n) {
  const uintptr_t bytes = 2 * static_cast<uintptr_t>(n);
  return Address(s) + bytes <= Address(d) || Address(d) + bytes <= Address(s);
}

// The destination starts inside the source run, above it: samples written
// are read again as source, and the run repeats itself only under the plain
// ascending order.
bool RepeatsItself(const int16_t* s, const int16_t* d, int32_t n) {
  return Address(d) > Address(s) && Address(d) < Address(s) + 2 * static_cast<uintptr_t>(n);
}

// The one loop of every cell, in two versions: the compiler may vectorise
// the first freely (it does not, once the loop counts), the second keeps
// each store before the next load. A cell gives the whole number whose low
// 16 bits are stored; the loops count those outside the 16-bit range.
template <class Cell>
int64_t Separate(const int16_t* __restrict s, int16_t* __restrict d, int32_t n, Cell cell) {
  int64_t wrapped = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = cell(s[i], d[i]);
    wrapped += Outside16(v);
    d[i] = WrapToSample(v);
  }
  return wrapped;
}

template <class Cell>
int64_t Ascending(const int16_t* s, int16_t* d, int32_t n, Cell cell) {
  int64_t wrapped = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = cell(s[i], d[i]);
    wrapped += Outside16(v);
    d[i] = WrapToSample(v);
  }
  return wrapped;
}

template <class Cell>
int64_t Transfer(const int16_t* s, int16_t* d, int32_t n, Cell cell) {
  return Disjoint(s, d, n) ? Separate(s, d, n, cell) : Ascending(s, d, n, cell);
}

// The constant cells of MIX, INV_MIX and INV_NOMIX.
int32_t MixCell(int16_t x, int16_t y) { return int32_t{y} + x; }
int32_t InvMixCell(int16_t x, int16_t y) { return int32_t{y} - x; }
int32_t NegateCell(int16_t x, int16_t) { return -int32_t{x}; }

// Separate with the cell of the type, as a plain function of the runs.
template <CopyType kType>
int64_t SeparateWords(const int16_t* s, int16_t* d, int32_t n) {
  if constexpr (kType == CopyType::kMix) return Separate(s, d, n, MixCell);
  if constexpr (kType == CopyType::kInvMix) return Separate(s, d, n, InvMixCell);
  return Separate(s, d, n, NegateCell);
}

// The 16-bit sums and differences of separate runs and the negation, two
// vectors of samples at a time with wrap-around, as WrapAdd and WrapSub do.
// A sum wraps where its sign is that of neither term, a difference where
// the terms' signs differ and the result's is not the first's, a negation
// for -32768 alone: those lanes are -1 in a vector of 16-bit lanes, counted
// in 16-bit lanes (CountLanes).
template <CopyType kType>
struct ConstantWords {
  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(const int16_t* s, int16_t* d, int32_t n) {
    constexpr int kLanes = 4 * Isa::kDoubles;
    using I16 = simd::Vector<int16_t, kLanes>;
    using U16 = simd::Vector<uint16_t, kLanes>;
    const std::size_t size = static_cast<std::size_t>(n);
    // Each vector's result, and -1 in its lanes that wrapped.
    const auto words = [&](std::size_t j, I16* wraps) {
      const I16 x = simd::Load<I16>(s + j), y = simd::Load<I16>(d + j);
      I16 r;
      if constexpr (kType == CopyType::kMix) {
        r = (I16)((U16)y + (U16)x);
        *wraps = ((x ^ r) & (y ^ r)) >> 15;
      } else if constexpr (kType == CopyType::kInvMix) {
        r = (I16)((U16)y - (U16)x);
        *wraps = ((y ^ x) & (y ^ r)) >> 15;
      } else {
        r = (I16)(U16{} - (U16)x);
        *wraps = x == INT16_MIN;
      }
      simd::Store(d + j, r);
    };
    std::size_t i = 0;
    const int64_t wrapped = simd::CountLanes<I16, 2>(&i, size, 2 * kLanes, [&](std::size_t j) {
      I16 first, second;
      words(j, &first);
      words(j + kLanes, &second);
      return first + second;
    });
    int64_t tail = 0;
    for (; i < size; ++i) {
      const int32_t v = kType == CopyType::kMix      ? int32_t{d[i]} + s[i]
                        : kType == CopyType::kInvMix ? int32_t{d[i]} - s[i]
                                                     : -int32_t{s[i]};
      tail += Outside16(v);
      d[i] = WrapToSample(v);
    }
    return wrapped + tail;
  }
};

// Separate runs on the vectors of the active path, others one at a time.
template <CopyType kType, class Cell>
int64_t TransferWords(const int16_t* s, int16_t* d, int32_t n, Cell cell, bool vector) {
  if (!Disjoint(s, d, n)) return Ascending(s, d, n, cell);
  if (!vector) return Separate(s, d, n, cell);
  return simd::Pick<ConstantWords<kType>>(SeparateWords<kType>)(s, d, n);
}

int64_t TransferConstant(const int16_t* s, int16_t* d, int32_t n, CopyType type, bool vector) {
  switch (type) {
    case CopyType::kNoMix:
      // memmove copies as an ascending loop would unless the run repeats;
      // a copy as it is never wraps.
      if (RepeatsItself(s, d, n)) {
        Ascending(s, d, n, [](int16_t x, int16_t) { return int32_t{x}; });
      } else {
        std::memmove(d, s, 2 * static_cast<std::size_t>(n));
      }
      return 0;
    case CopyType::kMix: return TransferWords<CopyType::kMix>(s, d, n, MixCell, vector);
    case CopyType::kInvMix: return TransferWords<CopyType::kInvMix>(s, d, n, InvMixCell, vector);
    case CopyType::kInvNoMix:
      return TransferWords<CopyType::kInvNoMix>(s, d, n, NegateCell, vector);
  }
  return 0;
}

// One cell of the LIN and LOG rows: the running gain g moves by step after
// every sample, accumulated in double precision. It gives the value
// truncated to 32 bits (TruncToInt32), whose low 16 bits are stored.
template <Envelope kEnvelope, CopyType kType, bool kRandom>
struct GainCell {
  double g;
  double step;
  double e;  // exp(1), evaluated once per call
  Random* random;

  int32_t operator()(int16_t s, int16_t d) {
    double term = kEnvelope == Envelope::kLin ? g * s : g * s * std::exp(g) / e;
    double x;
    if constexpr (kType == CopyType::kNoMix) x = term;
    if constexpr (kType == CopyType::kMix) x = d + term;
    if constexpr (kType == CopyType::kInvMix) x = d - term;
    if constexpr (kType == CopyType::kInvNoMix) x = -term;
    if constexpr (kRandom) {
      const int32_t r1 = random->Next();
      const int32_t r2 = random->Next();
      x += (r1 - r2) / Random::kLargest;  // -1, 0 or 1: non-zero only for the two extremes
    }
    g += step;
    return TruncToInt32(x);
  }
};

// The running gain is a sum rounded after every step, which a vector cannot
// take four steps at a time in general. But while every sum g + step lies
// strictly inside one binade [2^e, 2^(e+1)) (either sign), whose doubles
// are the multiples of one unit u, the rounded sum is g + r, r the step
// rounded to a multiple of u, the same for every g there, unless the step
// lies exactly halfway between two multiples. Such a stretch of the fade is
// a sequence g + j*r of exact multiples of u, which vectors step by 4r
// exactly. Near binade boundaries and zero the gain is stepped one sample
// at a time, as defined.
struct UniformRun {
  std::size_t count = 0;  // samples whose gain is g + j*r, j from 0
  double r = 0.0;
  double next = 0.0;  // the gain after count steps, exact
};

UniformRun UniformSteps(double g, double step, std::size_t limit) {
  UniformRun run;
  if (step == 0.0) return {limit, 0.0, g};  // g + 0 is g
  if (!(std::fabs(g) >= 0x1p-1000) || !std::isfinite(g)) return run;
  int e = 0;
  std::frexp(g, &e);  // |g| in [2^(e-1), 2^e)
  const double lower = std::ldexp(1.0, e - 1), upper = std::ldexp(1.0, e);
  const double u = std::ldexp(1.0, e - 53);
  const double q = step / u;  // exact: a power of two apart
  if (!(std::fabs(q) < 0x1p52) || std::fabs(q - std::trunc(q)) == 0.5) return run;
  const int64_t whole = static_cast<int64_t>(g / u), k = static_cast<int64_t>(std::nearbyint(q));
  const auto gain = [&](std::size_t j) {
    return static_cast<double>(whole + static_cast<int64_t>(j) * k) * u;
  };
  const double first_sum = g + step;
  // Strictly inside the binade, on the side of the first sum: the sums run
  // along a line, so both ends inside means every sum between them is.
  const auto inside = [&](std::size_t j) {
    const double sum = gain(j) + step;
    return (sum > 0) == (first_sum > 0) && std::fabs(sum) > lower && std::fabs(sum) < upper;
  };
  if (!inside(0)) return run;
  std::size_t count = limit;
  if (k != 0) {
    const bool outward = (k > 0) == (first_sum > 0);
    const double room = outward ? upper - std::fabs(first_sum) : std::fabs(first_sum) - lower;
    const double steps = room / (std::fabs(static_cast<double>(k)) * u) + 2;
    if (steps < static_cast<double>(limit)) count = static_cast<std::size_t>(steps);
  }
  while (count > 1 && !inside(count - 1)) --count;
  run.count = count;
  run.r = static_cast<double>(k) * u;
  run.next = gain(count);
  return run;
}

// The same count cells one at a time, gains stepped by r (exactly, in a
// uniform run); answers how many wrapped.
template <Envelope kEnvelope, CopyType kType>
int64_t UniformCells(const int16_t* s, int16_t* d, std::size_t count, double g, double r,
                     double e) {
  GainCell<kEnvelope, kType, false> cell{g, r, e, nullptr};
  int64_t wrapped = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int32_t v = cell(s[i], d[i]);
    wrapped += Outside16(v);
    d[i] = WrapToSample(v);
  }
  return wrapped;
}

// A vector of cells of the table, computed as the plain cell computes each
// (no fused multiply-add); LOG with exp_g, close to exp(g).
template <Envelope kEnvelope, CopyType kType, class F>
ONDUL_SIMD_INLINE F Cells(F g, F exp_g, F s, F d, F e, F* term_out) {
  F term = g * s;
  if constexpr (kEnvelope == Envelope::kLog) term = (term * exp_g) / e;
  *term_out = term;
  if constexpr (kType == CopyType::kNoMix) return term;
  if constexpr (kType == CopyType::kMix) return d + term;
  if constexpr (kType == CopyType::kInvMix) return d - term;
  return -term;
}

// How a uniform transfer counts its wrapped samples: not at all (none can
// wrap), by a test of each value, or, for values of magnitude below 98303,
// by the saturating pack of four vectors compared with the wrapping one.
enum class Counting { kNone, kOutside, kKept };

// count samples whose gains are g + j*r, two vectors at a time (four with
// kKept), all read before they are stored. LIN sums convert as ToSample
// converts. LOG takes exp of the gains from the vector exp every 256
// samples, and between those multiplies it by exp(L r), as the gains step
// by L r: some hundred units in the last place at most, 2^-46. Each sum is
// checked against that error, relative to the larger of its term and
// itself; where it might truncate otherwise, that sample is computed by the
// plain cell. The truncated values outside the 16-bit range are counted in
// the lanes as kCount says.
template <Envelope kEnvelope, CopyType kType, Counting kCount>
struct UniformTransfer {
  static constexpr bool kAvx512 = true;
  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(const int16_t* s, int16_t* d, std::size_t count, double g,
                                       double r, double e) {
    using F64 = typename Isa::F64;
    using I32 = typename Isa::I32;
    constexpr std::size_t kLanes = Isa::kDoubles, kExactEvery = 256;  // a multiple of 4 kLanes
    const F64 step = simd::Splat<F64>(kLanes * r), ev = simd::Splat<F64>(e);
    const F64 exp_step = simd::Splat<F64>(kEnvelope == Envelope::kLog ? std::exp(kLanes * r) : 1.0);
    // g + j r for each lane j: exact, as every gain of the run is.
    F64 gains;
    for (std::size_t j = 0; j < kLanes; ++j) gains[j] = g + static_cast<double>(j) * r;
    F64 exps = gains;
    // The truncated values of the vector of cells at j; the gains move on.
    const auto cells = [&](std::size_t j) __attribute__((always_inline)) {
      F64 term;
      const F64 x = Cells<kEnvelope, kType>(gains, exps, simd::LoadSamples<Isa>(s + j),
                                            simd::LoadSamples<Isa>(d + j), ev, &term);
      I32 whole = simd::TruncToInt32<Isa>(x);
      if constexpr (kEnvelope == Envelope::kLog) {
        const F64 t = simd::Truncate<Isa>(x);
        const int alike =
            simd::LaneBits(simd::TruncatesAlike(x, t, simd::Abs(term) + simd::Abs(x)));
        if (alike != (1 << kLanes) - 1) {
          double lanes[kLanes];
          int32_t values[kLanes];
          simd::Store(lanes, gains);
          simd::Store(values, whole);
          for (std::size_t l = 0; l < kLanes; ++l)
            if (!(alike >> l & 1))
              values[l] =
                  GainCell<kEnvelope, kType, false>{lanes[l], 0.0, e, nullptr}(s[j + l], d[j + l]);
          whole = simd::Load<I32>(values);
        }
      }
      gains += step;
      if constexpr (kEnvelope == Envelope::kLog) exps *= exp_step;
      return whole;
    };
    std::size_t i = 0;
    simd::Kept4<Isa> kept;
    if constexpr (kCount == Counting::kKept) {
      for (; i + 4 * kLanes <= count; i += 4 * kLanes) {
        if constexpr (kEnvelope == Envelope::kLog)
          if (i % kExactEvery == 0) exps = simd::Exp<Isa>(gains);
        const I32 a = cells(i), b = cells(i + kLanes), c = cells(i + 2 * kLanes),
                  w = cells(i + 3 * kLanes);
        simd::StoreLow16<Isa>(d + i, a, b, c, w, kept);
      }
    }
    simd::WrapCounts<Isa> wrapped{};
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
      if constexpr (kEnvelope == Envelope::kLog)
        if (i % kExactEvery == 0) exps = simd::Exp<Isa>(gains);
      const I32 a = cells(i), b = cells(i + kLanes);
      if constexpr (kCount == Counting::kNone)
        simd::StoreLow16<Isa>(d + i, a, b);
      else
        simd::StoreLow16<Isa>(d + i, a, b, wrapped);
    }
    double lanes[kLanes];
    simd::Store(lanes, gains);
    int64_t tail = 0;
    for (std::size_t l = 0; i < count; ++i, ++l) {
      // The gains left (fewer than 2 kLanes): the next vector, then those plus L r.
      const double gain = l < kLanes ? lanes[l] : lanes[l - kLanes] + kLanes * r;
      const int32_t v = GainCell<kEnvelope, kType, false>{gain, 0.0, e, nullptr}(s[i], d[i]);
      tail += Outside16(v);
      d[i] = WrapToSample(v);
    }
    if constexpr (kCount == Counting::kNone) return tail;
    return kept.Wrapped() + simd::CountOf(wrapped) + tail;
  }
};

template <Envelope kEnvelope, CopyType kType>
int64_t TransferGain(const int16_t* s, int16_t* d, int32_t n, const CopySettings& settings,
                     bool vector) {
  const double step = (settings.final - settings.initial) / n;
  const double e = std::exp(1.0);
  if (settings.random != nullptr)
    return Transfer(s, d, n,
                    GainCell<kEnvelope, kType, true>{settings.initial, step, e, settings.random});
  GainCell<kEnvelope, kType, false> cell{settings.initial, step, e, nullptr};
  // A vector of samples is read before its results are stored: the same as
  // one at a time unless the destination starts above the source, inside it.
  if (vector && (Disjoint(s, d, n) || Address(d) <= Address(s))) {
    // Gains from -0.5 to 1 keep every NOMIX product within -32768..32767
    // (LOG's factor g e^(g - 1) lies within -0.12..1 there), with room for
    // the rounding of the running gain, far below 2^-20 over any trac: the
    // vectors need not count.
    const double low = std::min(settings.initial, settings.final);
    const double high = std::max(settings.initial, settings.final);
    const bool bounded = kType == CopyType::kNoMix && low >= -0.5 && high <= 1.0;
    // Values of magnitude below 98303 (2.99 x 32768 with room for the
    // roundings) when the term, at most the gain's factor (the gain, or
    // LOG's |g| e^(g - 1), bounded by the largest |g| and g) x 32768, and the
    // destination, if added (32768), stay within that.
    const double largest = std::max(std::fabs(low), std::fabs(high));
    const double factor =
        kEnvelope == Envelope::kLin ? largest : largest * std::exp(std::max(high, 0.0) - 1.0);
    const bool narrow =
        factor + (kType == CopyType::kMix || kType == CopyType::kInvMix ? 1.0 : 0.0) <= 2.99;
    using simd::Pick;
    const auto uniform = bounded ? Pick<UniformTransfer<kEnvelope, kType, Counting::kNone>>(
                                       UniformCells<kEnvelope, kType>)
                         : narrow ? Pick<UniformTransfer<kEnvelope, kType, Counting::kKept>>(
                                        UniformCells<kEnvelope, kType>)
                                  : Pick<UniformTransfer<kEnvelope, kType, Counting::kOutside>>(
                                        UniformCells<kEnvelope, kType>);
    std::size_t i = 0;
    const std::size_t size = static_cast<std::size_t>(n);
    int64_t wrapped = 0;
    while (i < size) {
      const UniformRun run = UniformSteps(cell.g, step, size - i);
      if (run.count < 16) {  // a few samples one at a time before the next try
        for (const std::size_t end = std::min(i + 16, size); i < end; ++i) {
          const int32_t v = cell(s[i], d[i]);
          wrapped += Outside16(v);
          d[i] = WrapToSample(v);
        }
        continue;
      }
      wrapped += uniform(s + i, d + i, run.count, cell.g, run.r, e);
      cell.g = run.next;
      i += run.count;
    }
    return wrapped;
  }
  return Transfer(s, d, n, cell);
}

template <Envelope kEnvelope>
int64_t TransferEnvelope(const int16_t* s, int16_t* d, int32_t n, const CopySettings& settings,
                         bool vector) {
  switch (settings.type) {
    case CopyType::kNoMix:
      return TransferGain<kEnvelope, CopyType::kNoMix>(s, d, n, settings, vector);
    case CopyType::kMix: return TransferGain<kEnvelope, CopyType::kMix>(s, d, n, settings, vector);
    case CopyType::kInvMix:
      return TransferGain<kEnvelope, CopyType::kInvMix>(s, d, n, settings, vector);
    case CopyType::kInvNoMix:
      return TransferGain<kEnvelope, CopyType::kInvNoMix>(s, d, n, settings, vector);
  }
  return 0;
}

int64_t Copy(const int16_t* source, int16_t* destination, int32_t n, const CopySettings& settings,
             bool vector) {
  if (n <= 0) return 0;
  Envelope envelope = settings.envelope;
  if (settings.initial == 1.0 && settings.final == 1.0) envelope = Envelope::kCost;
  switch (envelope) {
    case Envelope::kCost: return TransferConstant(source, destination, n, settings.type, vector);
    case Envelope::kLin:
      return TransferEnvelope<Envelope::kLin>(source, destination, n, settings, vector);
    case Envelope::kLog:
      return TransferEnvelope<Envelope::kLog>(source, destination, n, settings, vector);
  }
  return 0;
}

}  // namespace

int64_t CopySamples(const int16_t* source, int16_t* destination, int32_t n,
                    const CopySettings& settings) {
  return Copy(source, destination, n, settings, simd::Active() != simd::Path::kPlain);
}

int64_t CopySamplesPlain(const int16_t* source, int16_t* destination, int32_t n,
                         const CopySettings& settings) {
  return Copy(source, destination, n, settings, false);
}

}  // namespace ondul::edit
