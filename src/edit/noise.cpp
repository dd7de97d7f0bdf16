#include "edit/noise.h"

#include "core/sample.h"

namespace ondul::edit {

// The generator's state is kept in a local for the loop and handed back.
// Draws of 0 to 32767 times an amplitude from 0 to 1 never wrap: those are
// not counted.
int64_t WhiteNoise(std::span<int16_t> run, double amplitude, Random& random) {
  Random local = random;
  int64_t wrapped = 0;
  if (amplitude >= 0.0 && amplitude <= 1.0) {
    for (int16_t& sample : run) sample = ToSample(amplitude * local.Next());
  } else {
    for (int16_t& sample : run) sample = ToSample(amplitude * local.Next(), wrapped);
  }
  random = local;
  return wrapped;
}

int64_t PinkNoise(std::span<int16_t> run, double amplitude, Random& random) {
  const double a = 0.25 * amplitude;
  double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
  Random local = random;
  int64_t wrapped = 0;
  for (int16_t& sample : run) {
    const double w = a * local.Next();
    b0 = 0.99886 * b0 + 0.0555179 * w;
    b1 = 0.99332 * b1 + 0.0750759 * w;
    b2 = 0.969 * b2 + 0.153852 * w;
    b3 = 0.8665 * b3 + 0.3104856 * w;
    b4 = 0.55 * b4 + 0.5329522 * w;
    b5 = -0.7616 * b5 - 0.016898 * w;
    const double x = b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362 * w;
    b6 = 0.115926 * w;  // the delayed term: used by the next sample
    sample = ToSample(x, wrapped);
  }
  random = local;
  return wrapped;
}

}  // namespace ondul::edit
