#include "edit/probes.h"

#include <cstdlib>

namespace ondul::edit {

int32_t LargestMagnitude(std::span<const int16_t> run) {
  int32_t largest = 0;
  for (int16_t s : run) {
    const int32_t magnitude = std::abs(int32_t{s});
    largest = magnitude > largest ? magnitude : largest;
  }
  return largest;
}

int32_t PositionAfterFirstAbove(std::span<const int16_t> run, int32_t limit) {
  const auto size = static_cast<int32_t>(run.size());
  for (int32_t k = 0; k < size; ++k)
    if (std::abs(int32_t{run[k]}) > limit) return k + 1;
  return size;
}

}  // namespace ondul::edit
