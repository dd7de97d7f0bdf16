// The repeating echo: the start of a span comes back every delay samples.
#pragma once

#include <cstdint>
#include <span>

namespace ondul::fx {

// From index delay on, in ascending order, every sample becomes amplitude
// times the sample delay places earlier, taken as already replaced; the
// first delay samples stay. delay is 1 to the span's length. Answers how
// many samples were stored wrapped: a product outside the 16-bit range once
// truncated (outside 32 bits, or NaN, stores 0).
// Vectorised on the active SIMD path, with the results of ApplyEchoPlain.
int64_t ApplyEcho(std::span<int16_t> span, std::size_t delay, double amplitude);
int64_t ApplyEchoPlain(std::span<int16_t> span, std::size_t delay, double amplitude);

}  // namespace ondul::fx
