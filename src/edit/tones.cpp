#include "edit/tones.h"

#include <cmath>

#include "core/sample.h"

namespace ondul::edit {
namespace {

// 2 pi in single precision, as the phase step has always used it.
double PhaseStep(double frequency) { return kTwoPiSingle / (kSampleRate / frequency); }

// Continues a tone at phase with step into rest until the sine changes sign:
// on a positive sine while it stays positive; otherwise one sample and then
// on while the sine is negative. Never writes past rest.
template <class Value>
std::size_t ZeroCrossingTail(std::span<int16_t> rest, double phase, double step, Value value,
                             int64_t& wrapped) {
  std::size_t i = 0;
  if (std::sin(phase) > 0) {
    while (i < rest.size() && std::sin(phase) > 0) {
      rest[i++] = ToSample(value(phase), wrapped);
      phase += step;
    }
  } else if (!rest.empty()) {
    do {
      rest[i++] = ToSample(value(phase), wrapped);
      phase += step;
    } while (i < rest.size() && std::sin(phase) < 0);
  }
  return i;
}

// The run and its tail with one per-sample formula.
template <class Value>
std::size_t WriteTone(std::span<int16_t> block, int32_t n, double step, Value value,
                      int64_t& wrapped) {
  double phase = 0;
  for (int32_t i = 0; i < n; ++i) {
    block[i] = ToSample(value(phase), wrapped);
    phase += step;
  }
  return n + ZeroCrossingTail(block.subspan(n), phase, step, value, wrapped);
}

}  // namespace

std::size_t SineTone(std::span<int16_t> block, int32_t n, double frequency, double amplitude,
                     Random* random, int64_t& wrapped) {
  const double peak = kFullScale * amplitude;
  const double step = PhaseStep(frequency);
  if (random == nullptr) {
    return WriteTone(
        block, n, step, [peak](double phase) { return peak * std::sin(phase); }, wrapped);
  }
  return WriteTone(
      block, n, step,
      [peak, random](double phase) {
        const int32_t r1 = random->Next();
        const int32_t r2 = random->Next();
        return peak * std::sin(phase) + r1 - r2;
      },
      wrapped);
}

std::size_t TestSweep(std::span<int16_t> block, int32_t n, double amplitude, int64_t& wrapped) {
  const double peak = 32000 * amplitude;
  const double growth = 1 + 7.0 / n;
  double frequency = 20;
  double phase = 0;
  double step = 0;
  std::size_t written = 0;
  int32_t remaining = n;
  do {
    block[written++] = ToSample(peak * std::sin(phase), wrapped);
    frequency *= growth;
    if (frequency > 20480) remaining = 1;  // ten octaves above 20 Hz: last sample
    step = PhaseStep(frequency);
    phase += step;
  } while (--remaining > 0);
  return written + ZeroCrossingTail(
                       block.subspan(written), phase, step,
                       [peak](double p) { return peak * std::sin(p); }, wrapped);
}

}  // namespace ondul::edit
