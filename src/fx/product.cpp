#include "fx/product.h"

#include <cstddef>

#include "trac/sample.h"

namespace ondul::fx {

void MultiplySpans(int16_t* first, const int16_t* second, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // The product p is a whole number, so p/32767 is never closer to a whole
    // number than 1/32767, far beyond the rounding of a double quotient:
    // truncating the double quotient and dividing whole numbers agree.
    const int32_t p = int32_t{first[i]} * second[i];
    first[i] = WrapToSample(p / kFullScaleInt);
  }
}

}  // namespace ondul::fx
