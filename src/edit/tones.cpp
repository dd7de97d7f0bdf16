#include "edit/tones.h"

#include <cmath>

#include "core/sample.h"

namespace ondul::edit {
namespace {

// 2 pi in single precision, as the phase step has always used it.
double PhaseStep(double frequency) { return kTwoPiSingle / (kSampleRate / frequency); }

// The conversions into samples: counting those that wrap, or, for a tone
// that cannot wrap, not.
struct Counted {
  int64_t& wrapped;
  int16_t operator()(double x) const { return ToSample(x, wrapped); }
};
struct Uncounted {
  int16_t operator()(double x) const { return ToSample(x); }
};

// Continues a tone at phase with step into rest until the sine changes sign:
// on a positive sine while it stays positive; otherwise one sample and then
// on while the sine is negative. Never writes past rest.
template <class Value, class Convert>
std::size_t ZeroCrossingTail(std::span<int16_t> rest, double phase, double step, Value value,
                             Convert convert) {
  std::size_t i = 0;
  if (std::sin(phase) > 0) {
    while (i < rest.size() && std::sin(phase) > 0) {
      rest[i++] = convert(value(phase));
      phase += step;
    }
  } else if (!rest.empty()) {
    do {
      rest[i++] = convert(value(phase));
      phase += step;
    } while (i < rest.size() && std::sin(phase) < 0);
  }
  return i;
}

// The run and its tail with one per-sample formula.
template <class Value, class Convert>
std::size_t WriteTone(std::span<int16_t> block, int32_t n, double step, Value value,
                      Convert convert) {
  double phase = 0;
  for (int32_t i = 0; i < n; ++i) {
    block[i] = convert(value(phase));
    phase += step;
  }
  return n + ZeroCrossingTail(block.subspan(n), phase, step, value, convert);
}

// A tone of amplitude 0 to 1 (of 32767 or 32000) stays within the 16-bit
// range: only the random term takes it beyond.
bool Bounded(double amplitude) { return amplitude >= 0.0 && amplitude <= 1.0; }

// The sweep, its samples converted by convert.
template <class Convert>
std::size_t Sweep(std::span<int16_t> block, int32_t n, double amplitude, Convert convert) {
  const double peak = 32000 * amplitude;
  const double growth = 1 + 7.0 / n;
  double frequency = 20;
  double phase = 0;
  double step = 0;
  std::size_t written = 0;
  int32_t remaining = n;
  do {
    block[written++] = convert(peak * std::sin(phase));
    frequency *= growth;
    if (frequency > 20480) remaining = 1;  // ten octaves above 20 Hz: last sample
    step = PhaseStep(frequency);
    phase += step;
  } while (--remaining > 0);
  return written + ZeroCrossingTail(
                       block.subspan(written), phase, step,
                       [peak](double p) { return peak * std::sin(p); }, convert);
}

}  // namespace

std::size_t SineTone(std::span<int16_t> block, int32_t n, double frequency, double amplitude,
                     Random* random, int64_t& wrapped) {
  const double peak = kFullScale * amplitude;
  const double step = PhaseStep(frequency);
  const auto sine = [peak](double phase) { return peak * std::sin(phase); };
  if (random == nullptr) {
    return Bounded(amplitude) ? WriteTone(block, n, step, sine, Uncounted{})
                              : WriteTone(block, n, step, sine, Counted{wrapped});
  }
  return WriteTone(
      block, n, step,
      [peak, random](double phase) {
        const int32_t r1 = random->Next();
        const int32_t r2 = random->Next();
        return peak * std::sin(phase) + r1 - r2;
      },
      Counted{wrapped});
}

std::size_t TestSweep(std::span<int16_t> block, int32_t n, double amplitude, int64_t& wrapped) {
  if (Bounded(amplitude)) return Sweep(block, n, amplitude, Uncounted{});
  return Sweep(block, n, amplitude, Counted{wrapped});
}

}  // namespace ondul::edit