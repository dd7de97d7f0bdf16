#include "edit/copy_samples.h"

#include <cmath>
#include <cstring>

#include "trac/sample.h"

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

template <Envelope kEnvelope, CopyType kType>
void TransferGain(const int16_t* s, int16_t* d, int32_t n, const CopySettings& settings) {
  const double step = (settings.final - settings.initial) / n;
  const double e = std::exp(1.0);
  if (settings.random != nullptr) {
    Transfer(s, d, n, GainCell<kEnvelope, kType, true>{settings.initial, step, e, settings.random});
  } else {
    Transfer(s, d, n, GainCell<kEnvelope, kType, false>{settings.initial, step, e, nullptr});
  }
}

template <Envelope kEnvelope>
void TransferEnvelope(const int16_t* s, int16_t* d, int32_t n, const CopySettings& settings) {
  switch (settings.type) {
    case CopyType::kNoMix: return TransferGain<kEnvelope, CopyType::kNoMix>(s, d, n, settings);
    case CopyType::kMix: return TransferGain<kEnvelope, CopyType::kMix>(s, d, n, settings);
    case CopyType::kInvMix: return TransferGain<kEnvelope, CopyType::kInvMix>(s, d, n, settings);
    case CopyType::kInvNoMix:
      return TransferGain<kEnvelope, CopyType::kInvNoMix>(s, d, n, settings);
  }
}

}  // namespace

void CopySamples(const int16_t* source, int16_t* destination, int32_t n,
                 const CopySettings& settings) {
  if (n <= 0) return;
  Envelope envelope = settings.envelope;
  if (settings.initial == 1.0 && settings.final == 1.0) envelope = Envelope::kCost;
  switch (envelope) {
    case Envelope::kCost: return TransferConstant(source, destination, n, settings.type);
    case Envelope::kLin: return TransferEnvelope<Envelope::kLin>(source, destination, n, settings);
    case Envelope::kLog: return TransferEnvelope<Envelope::kLog>(source, destination, n, settings);
  }
}

}  // namespace ondul::edit
