#include "fx/echo.h"

#include <algorithm>

#include "trac/sample.h"

namespace ondul::fx {

void ApplyEcho(std::span<int16_t> span, std::size_t delay, double amplitude) {
  // One period of delay samples at a time: a period reads only the one
  // before it, which is complete, so its samples are independent.
  for (std::size_t k = delay; k < span.size(); k += delay) {
    int16_t* out = span.data() + k;
    const int16_t* in = out - delay;
    const std::size_t count = std::min(delay, span.size() - k);
    for (std::size_t j = 0; j < count; ++j) out[j] = ToSample(amplitude * in[j]);
  }
}

}  // namespace ondul::fx
