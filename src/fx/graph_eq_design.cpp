// Built with -ffp-contract=off: a fused multiply-add would round h + a·t
// once instead of twice and change the taps.
#include "fx/graph_eq_design.h"

#include <cmath>

#include "core/sample.h"
#include "core/threads.h"
#include "core/work_memory.h"

namespace ondul::fx {
namespace {

// The top band's lower edge before the division: 20480 Hz / 22050 Hz.
constexpr double kTopEdge = 0.9287981859410431;
// The bands span 10 Hz to 20480 Hz: 11 octaves.
constexpr double kSpan = 2048.0;

// Below this many sin/cos pairs a design is done on the calling thread.
constexpr int64_t kThreadedDesign = 1 << 16;
// A threaded design cuts the taps into this many ranges, which the threads
// take in turn.
constexpr int32_t kDesignParts = 64;

struct Design {
  const BandEdges* edges;
  const double* gains;
  int32_t bands;
  const double* window;
  double* taps;
  int32_t centre;
};

// Adds every band, highest first, to the taps centre ± i for i in [i0, i1).
// Each tap sees the same operations in the same order as in a design that
// builds one band's windowed taps in full and then adds them: the value is
// computed once for both sides, windowed at each side's own index.
void AddBands(const Design& d, int32_t i0, int32_t i1) {
  double* h = d.taps;
  const int32_t c = d.centre;
  for (int32_t k = d.bands; k-- > 0;) {
    const double lo = d.edges[k].lo, hi = d.edges[k].hi, a = d.gains[k];
    const double half_difference = (hi - lo) * 0.5, half_sum = (hi + lo) * 0.5;
    for (int32_t i = i0; i < i1; ++i) {
      if (i == 0) {
        h[c] = h[c] + a * ((hi - lo) * d.window[c]);
        continue;
      }
      const double w = kPi * i;
      const double t = 2 * std::sin(w * half_difference) * std::cos(w * half_sum) / w;
      h[c + i] = h[c + i] + a * (t * d.window[c + i]);
      h[c - i] = h[c - i] + a * (t * d.window[c - i]);
    }
  }
}

}  // namespace

void GraphEqBandEdges(std::span<BandEdges> edges) {
  if (edges.empty()) return;
  const double p = std::pow(kSpan, 1.0 / static_cast<double>(edges.size()));
  double hi = 1.0, lo = kTopEdge / p;
  for (std::size_t k = edges.size(); k-- > 0;) {
    edges[k] = {lo, hi};
    hi = lo;
    lo = hi / p;
  }
}

bool DesignGraphEq(std::span<const double> gains, std::span<double> taps) {
  const int32_t bands = static_cast<int32_t>(gains.size());
  const int32_t length = GraphEqLength(bands), centre = (length - 1) / 2;
  for (double& t : taps) t = 0;
  if (bands == 0) return true;

  BandEdges edges[kGraphEqMaxBands];
  GraphEqBandEdges({edges, gains.size()});
  // The Hamming window is the same for every band: computed once.
  const WorkArray<double> window(static_cast<std::size_t>(length));
  if (!window) return false;
  for (int32_t i = 0; i < length; ++i)
    window.get()[i] = 0.54 - 0.46 * std::cos(i * kTwoPi / (length - 1));

  const Design d{edges, gains.data(), bands, window.get(), taps.data(), centre};
  const int32_t pairs = centre + 1;  // i = 0 to centre
  const int32_t parts = int64_t{bands} * centre < kThreadedDesign
                            ? 1
                            : (pairs < kDesignParts ? pairs : kDesignParts);
  threads::ParallelFor(static_cast<std::size_t>(parts), [&](std::size_t part, unsigned) {
    const int64_t t = static_cast<int64_t>(part);
    AddBands(d, static_cast<int32_t>(pairs * t / parts),
             static_cast<int32_t>(pairs * (t + 1) / parts));
  });
  return true;
}

}  // namespace ondul::fx
