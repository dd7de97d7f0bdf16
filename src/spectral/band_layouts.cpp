/*
 * Holds the constant table of band layouts and picks a row by index or keyword, from which
 * WalkBands takes its edges.
 */
#include "spectral/band_layouts.h"

#include <cmath>
#include <cstring>

namespace ondul::spectral {
namespace {

constexpr double kFirstEdge = 20.0;

// Lookups index by number, so each row must stay at the position its first field gives.
constexpr BandLayout kLayouts[kLayoutCount] = {
    {0, "LIN", 65536, BandKind::kBins, 0.0, 0.0},
    {1, "OTT", 8192, BandKind::kOctaves, kFirstEdge, 1.0},
    {2, "TER", 16384, BandKind::kGrowing, kFirstEdge, 1.0 / 3},
    {3, "CRO", 32768, BandKind::kGrowing, kFirstEdge, 1.0 / 12},
    {4, "LOG", 65536, BandKind::kGrowing, kFirstEdge, 0.03125},
};

constexpr int kDefaultLayout = 1;
// TERZE matches TER, while TE fails at its terminator.
constexpr std::size_t kKeywordLength = 3;

}  // namespace

const BandLayout& LayoutNumber(int number) { return kLayouts[number]; }

const BandLayout& SelectBandLayout(const char* band) {
  // In the order the keywords are tried; the first match wins.
  static constexpr int kOrder[] = {1, 2, 3, 4, 0};
  for (const int number : kOrder)
    if (std::strncmp(band, kLayouts[number].keyword, kKeywordLength) == 0) return kLayouts[number];
  return kLayouts[kDefaultLayout];
}

// An exponent of 1/3 gives about 1.26, moving a 20 Hz edge to about 25.2 Hz.
double EdgeFactor(const BandLayout& layout) { return std::pow(2.0, layout.edge_exponent); }

}  // namespace ondul::spectral
