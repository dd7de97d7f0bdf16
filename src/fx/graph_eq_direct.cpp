// Built with -ffp-contract=off: the sums must be rounded after every product
// and every addition, the same on every machine and in every build.
#include "fx/graph_eq_direct.h"

#include "core/sample.h"

namespace ondul::fx {

double DirectOutput(std::span<const double> h, const int16_t* x, std::size_t q) {
  const std::size_t last = q < h.size() - 1 ? q : h.size() - 1;
  double sum = 0;
  for (std::size_t m = 0; m <= last; ++m) sum += h[m] * x[q - m];
  return sum;
}

int64_t FilterDirect(std::span<int16_t> x, std::span<const double> h) {
  if (h.empty()) return 0;
  int64_t wrapped = 0;
  const std::size_t last_tap = h.size() - 1;
  std::size_t q = x.size();
  // Outputs whose sums run over every tap, four at a time: each has a sum of
  // its own, in the same order as DirectOutput, and the four are stored only
  // once all are made (output q reads inputs up to q).
  while (q >= last_tap + 4) {
    q -= 4;
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    const int16_t* p = x.data() + (q - last_tap);  // p[last_tap - m] is x[q - m]
    for (std::size_t m = 0; m <= last_tap; ++m) {
      const double t = h[m];
      const int16_t* v = p + (last_tap - m);
      s0 += t * v[0];
      s1 += t * v[1];
      s2 += t * v[2];
      s3 += t * v[3];
    }
    x[q + 3] = ToSample(s3, wrapped);
    x[q + 2] = ToSample(s2, wrapped);
    x[q + 1] = ToSample(s1, wrapped);
    x[q] = ToSample(s0, wrapped);
  }
  while (q-- > 0) x[q] = ToSample(DirectOutput(h, x.data(), q), wrapped);
  return wrapped;
}

}  // namespace ondul::fx
