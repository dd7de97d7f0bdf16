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
// the first freely, the second keeps each store before the next load.
template <class Cell>
void Separate(const int16_t* __restrict s, int16_t* __restrict d, int32_t n, Cell cell) {
  for (int32_t i = 0; i < n; ++i) d[i] = cell(s[i], d[i]);
}

template <class Cell>
void Ascending(const int16_t* s, int16_t* d, int32_t n, Cell cell) {
  for (int32_t i = 0; i < n; ++i) d[i] = cell(s[i], d[i]);
}

template <class Cell>
void Transfer(const int16_t* s, int16_t* d, int32_t n, Cell cell) {
  if (Disjoint(s, d, n)) {
    Separate(s, d, n, cell);
  } else {
    Ascending(s, d, n, cell);
  }
}

void TransferConstant(const int16_t* s, int16_t* d, int32_t n, CopyType type) {
  switch (type) {
    case CopyType::kNoMix:
      // memmove copies as an ascending loop would unless the run repeats.
      if (RepeatsItself(s, d, n)) {
        Ascending(s, d, n, [](int16_t x, int16_t) { return x; });
      } else {
        std::memmove(d, s, 2 * static_cast<std::size_t>(n));
      }
      return;
    case CopyType::kMix:
      return Transfer(s, d, n, [](int16_t x, int16_t y) { return WrapAdd(y, x); });
    case CopyType::kInvMix:
      return Transfer(s, d, n, [](int16_t x, int16_t y) { return WrapSub(y, x); });
    case CopyType::kInvNoMix:
      return Transfer(s, d, n, [](int16_t x, int16_t) { return WrapToSample(-int32_t{x}); });
  }
}

// One cell of the LIN and LOG rows: the running gain g moves by step after
// every sample, accumulated in double precision.
template <Envelope kEnvelope, CopyType kType, bool kRandom>
struct GainCell {
  double g;
  double step;
  double e;  // exp(1), evaluated once per call
  Random* random;

  int16_t operator()(int16_t s, int16_t d) {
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
    return ToSample(x);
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
// uniform run).
template <Envelope kEnvelope, CopyType kType>
void UniformCells(const int16_t* s, int16_t* d, std::size_t count, double g, double r, double e) {
  GainCell<kEnvelope, kType, false> cell{g, r, e, nullptr};
  for (std::size_t i = 0; i < count; ++i) d[i] = cell(s[i], d[i]);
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

// count samples whose gains are g + j*r, two vectors at a time, all read
// before they are stored. LIN sums convert as ToSample converts. LOG takes
// exp of the gains from the vector exp every 256 samples, and between those
// multiplies it by exp(L r), as the gains step by L r: some hundred units in
// the last place at most, 2^-46. Each sum is checked against that error,
// relative to the larger of its term and itself; where it might truncate
// otherwise, that sample is computed by the plain cell.
template <Envelope kEnvelope, CopyType kType>
struct UniformTransfer {
  template <class Isa>
  ONDUL_SIMD_INLINE static void Run(const int16_t* s, int16_t* d, std::size_t count, double g,
                                    double r, double e) {
    using F64 = typename Isa::F64;
    using I32 = typename Isa::I32;
    constexpr std::size_t kLanes = Isa::kDoubles, kExactEvery = 256;  // a multiple of 2 kLanes
    const F64 step = simd::Splat<F64>(kLanes * r), ev = simd::Splat<F64>(e);
    const F64 exp_step = simd::Splat<F64>(kEnvelope == Envelope::kLog ? std::exp(kLanes * r) : 1.0);
    // g + j r for each lane j: exact, as every gain of the run is.
    F64 gains;
    for (std::size_t j = 0; j < kLanes; ++j) gains[j] = g + static_cast<double>(j) * r;
    F64 exps = gains;
    std::size_t i = 0;
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
      if constexpr (kEnvelope == Envelope::kLog)
        if (i % kExactEvery == 0) exps = simd::Exp<Isa>(gains);
      I32 whole[2];
      for (std::size_t h = 0; h < 2; ++h) {
        const std::size_t j = i + kLanes * h;
        F64 term;
        const F64 x = Cells<kEnvelope, kType>(gains, exps, simd::LoadSamples<Isa>(s + j),
                                              simd::LoadSamples<Isa>(d + j), ev, &term);
        whole[h] = simd::TruncToInt32<Isa>(x);
        if constexpr (kEnvelope == Envelope::kLog) {
          const F64 t = simd::Truncate<Isa>(x);
          const int alike =
              simd::LaneBits(simd::TruncatesAlike(x, t, simd::Abs(term) + simd::Abs(x)));
          if (alike != (1 << kLanes) - 1) {
            double lanes[kLanes];
            int32_t values[kLanes];
            simd::Store(lanes, gains);
            simd::Store(values, whole[h]);
            for (std::size_t l = 0; l < kLanes; ++l)
              if (!(alike >> l & 1))
                values[l] = GainCell<kEnvelope, kType, false>{lanes[l], 0.0, e, nullptr}(s[j + l],
                                                                                         d[j + l]);
            whole[h] = simd::Load<I32>(values);
          }
        }
        gains += step;
        if constexpr (kEnvelope == Envelope::kLog) exps *= exp_step;
      }
      simd::StoreLow16<Isa>(d + i, whole[0], whole[1]);
    }
    double lanes[kLanes];
    simd::Store(lanes, gains);
    for (std::size_t l = 0; i < count; ++i, ++l) {
      // The gains left (fewer than 2 kLanes): the next vector, then those plus L r.
      const double gain = l < kLanes ? lanes[l] : lanes[l - kLanes] + kLanes * r;
      d[i] = GainCell<kEnvelope, kType, false>{gain, 0.0, e, nullptr}(s[i], d[i]);
    }
  }
};

template <Envelope kEnvelope, CopyType kType>
void TransferGain(const int16_t* s, int16_t* d, int32_t n, const CopySettings& settings,
                  bool vector) {
  const double step = (settings.final - settings.initial) / n;
  const double e = std::exp(1.0);
  if (settings.random != nullptr) {
    Transfer(s, d, n, GainCell<kEnvelope, kType, true>{settings.initial, step, e, settings.random});
    return;
  }
  GainCell<kEnvelope, kType, false> cell{settings.initial, step, e, nullptr};
  // A vector of samples is read before its results are stored: the same as
  // one at a time unless the destination starts above the source, inside it.
  if (vector && (Disjoint(s, d, n) || Address(d) <= Address(s))) {
    const auto uniform =
        simd::Pick<UniformTransfer<kEnvelope, kType>>(UniformCells<kEnvelope, kType>);
    std::size_t i = 0;
    const std::size_t size = static_cast<std::size_t>(n);
    while (i < size) {
      const UniformRun run = UniformSteps(cell.g, step, size - i);
      if (run.count < 16) {  // a few samples one at a time before the next try
        for (const std::size_t end = std::min(i + 16, size); i < end; ++i) d[i] = cell(s[i], d[i]);
        continue;
      }
      uniform(s + i, d + i, run.count, cell.g, run.r, e);
      cell.g = run.next;
      i += run.count;
    }
    return;
  }
  Transfer(s, d, n, cell);
}

template <Envelope kEnvelope>
void TransferEnvelope(const int16_t* s, int16_t* d, int32_t n, const CopySettings& settings,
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
}

void Copy(const int16_t* source, int16_t* destination, int32_t n, const CopySettings& settings,
          bool vector) {
  if (n <= 0) return;
  Envelope envelope = settings.envelope;
  if (settings.initial == 1.0 && settings.final == 1.0) envelope = Envelope::kCost;
  switch (envelope) {
    case Envelope::kCost: return TransferConstant(source, destination, n, settings.type);
    case Envelope::kLin:
      return TransferEnvelope<Envelope::kLin>(source, destination, n, settings, vector);
    case Envelope::kLog:
      return TransferEnvelope<Envelope::kLog>(source, destination, n, settings, vector);
  }
}

}  // namespace

void CopySamples(const int16_t* source, int16_t* destination, int32_t n,
                 const CopySettings& settings) {
  Copy(source, destination, n, settings, simd::Active() != simd::Path::kPlain);
}

void CopySamplesPlain(const int16_t* source, int16_t* destination, int32_t n,
                      const CopySettings& settings) {
  Copy(source, destination, n, settings, false);
}

}  // namespace ondul::edit
