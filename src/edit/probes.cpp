#include "edit/probes.h"

#include <algorithm>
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

// Blocks are measured with the vectorised scan first; only the block that
// holds a sample above the limit is searched one sample at a time.
int32_t PositionAfterFirstAbove(std::span<const int16_t> run, int32_t limit) {
  constexpr std::size_t kBlock = 1024;
  for (std::size_t start = 0; start < run.size(); start += kBlock) {
    const std::span<const int16_t> block = run.subspan(start, std::min(kBlock, run.size() - start));
    if (LargestMagnitude(block) <= limit) continue;
    for (std::size_t k = 0;; ++k)
      if (std::abs(int32_t{block[k]}) > limit) return static_cast<int32_t>(start + k + 1);
  }
  return static_cast<int32_t>(run.size());
}

}  // namespace ondul::edit
