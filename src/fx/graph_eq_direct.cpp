// Built with -ffp-contract=off: the sums must be rounded after every product
// and every addition, the same on every machine and in every build.
#include "fx/graph_eq_direct.h"

#include "trac/sample.h"

namespace ondul::fx {

double DirectOutput(std::span<const double> h, const int16_t* x, std::size_t q) {
  const std::size_t last = q < h.size() - 1 ? q : h.size() - 1;
  double sum = 0;
  for (std::size_t m = 0; m <= last; ++m) sum += h[m] * x[q - m];
  return sum;
}

void FilterDirect(std::span<int16_t> x, std::span<const double> h) {
  if (h.empty()) return;
  for (std::size_t q = x.size(); q-- > 0;) x[q] = ToSample(DirectOutput(h, x.data(), q));
}

}  // namespace ondul::fx
