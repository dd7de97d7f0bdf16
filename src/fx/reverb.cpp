#include "fx/reverb.h"

#include <algorithm>
#include <cstddef>

#include "trac/sample.h"

namespace ondul::fx {
namespace {

// Outputs are independent of one another (every source of a delayed tap is
// still dry), so they are computed a block at a time, tap by tap over the
// block, and stored when the block is complete. Blocks go from the end of
// the span back, so no block's sources have been stored over yet.
constexpr std::size_t kBlock = 1024;

// The sum of one tap, converted as a stored sample and kept as a double for
// the next tap.
inline double Converted(double sum) { return WrapToSample(TruncToInt32(sum)); }

void AddTap(double* v, std::size_t count, const int16_t* source, double amplitude) {
  for (std::size_t j = 0; j < count; ++j) v[j] = Converted(v[j] + amplitude * source[j]);
}

void AddFeedTap(double* v, std::size_t count, double amplitude) {
  for (std::size_t j = 0; j < count; ++j) v[j] = Converted(v[j] + amplitude * v[j]);
}

}  // namespace

void ApplyReverb(std::span<int16_t> span, std::span<const Tap> taps) {
  double v[kBlock];
  std::size_t end = span.size();
  while (end > 0) {
    const std::size_t start = end > kBlock ? end - kBlock : 0;
    const std::size_t count = end - start;
    for (std::size_t j = 0; j < count; ++j) v[j] = span[start + j];
    for (std::size_t t = taps.size(); t-- > 0;) {
      const std::size_t delay = static_cast<std::size_t>(taps[t].delay);
      if (delay == 0) {
        AddFeedTap(v, count, taps[t].amplitude);
        continue;
      }
      // Outputs start + j with start + j >= delay have a source in the span.
      const std::size_t first = delay > start ? delay - start : 0;
      if (first >= count) continue;
      AddTap(v + first, count - first, span.data() + (start + first - delay), taps[t].amplitude);
    }
    for (std::size_t j = 0; j < count; ++j) span[start + j] = static_cast<int16_t>(v[j]);
    end = start;
  }
}

}  // namespace ondul::fx
