// The five band layouts of the spectrum analysis and the walk that groups
// transform bins into bands. Frequencies are for 44100 Hz in every layout.
#pragma once

#include <cstdint>
#include <span>

#include "core/sample.h"

namespace ondul::spectral {

enum class BandKind {
  kBins,     // every bin is its own element
  kOctaves,  // the edge doubles (added to itself)
  kGrowing,  // the edge is multiplied by a factor
};

struct BandLayout {
  int number;           // 0 LINEARE, 1 OTTAVE, 2 TERZE, 3 CROMATICA, 4 LOGARITMICA
  const char* keyword;  // the three characters that select it
  int32_t n;            // samples analysed, the transform length
  BandKind kind;
  double first_edge;     // Hz, upper edge of the first band
  double edge_exponent;  // the edge grows by 2^edge_exponent per band
};

inline constexpr int kLayoutCount = 5;

// The layout of this number (0 to 4).
const BandLayout& LayoutNumber(int number);

// The band argument, compared case-sensitively over its first three
// characters with OTT, TER, CRO, LOG and LIN; anything else is octaves.
const BandLayout& SelectBandLayout(const char* band);

// One completed band: the sum of its bins' magnitudes, the count (one more
// than its bins for the first band, which starts counting at 1) and the
// upper edge it was filled against.
struct Band {
  double sum;
  int32_t count;
  double edge;
};

// Walks the magnitudes of bins 0 to n/2 - 1 in ascending order and calls
// deliver(band) for each band the moment a bin closes it; deliver answers
// false to stop the walk. The band still open when the bins run out is not
// delivered. Not for the layout of single bins. Answers false when stopped.
template <typename Deliver>
bool WalkBands(const BandLayout& layout, std::span<const double> magnitudes, Deliver&& deliver);

// The factor an edge grows by when its band closes (2 for octaves).
double EdgeFactor(const BandLayout& layout);

template <typename Deliver>
bool WalkBands(const BandLayout& layout, std::span<const double> magnitudes, Deliver&& deliver) {
  const double spacing = kSampleRate / layout.n;
  const bool octaves = layout.kind == BandKind::kOctaves;
  const double factor = EdgeFactor(layout);
  double edge = layout.first_edge;
  double sum = 0.0;
  int32_t count = 1;
  for (std::size_t i = 0; i < magnitudes.size(); ++i) {
    if (static_cast<double>(i) * spacing < edge) {
      count = count + 1;
      sum = sum + magnitudes[i];
      continue;
    }
    if (!deliver(Band{sum, count, edge})) return false;
    sum = magnitudes[i];
    count = 1;
    // The edge is carried forward, never recomputed from the first edge.
    edge = octaves ? edge + edge : edge * factor;
  }
  return true;
}

}  // namespace ondul::spectral
