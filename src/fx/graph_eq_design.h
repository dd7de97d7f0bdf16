// The graphic equaliser's filter: one linear-phase FIR whose response is the
// sum of windowed band-pass responses, each weighted by its band's gain.
#pragma once

#include <cstdint>
#include <span>

namespace ondul::fx {

// At most this many bands (the stem limit).
inline constexpr int32_t kGraphEqMaxBands = 256;

// Filter length for n bands: 32·(n + 1) + 1, always odd (65, 385, 8225).
constexpr int32_t GraphEqLength(int32_t bands) { return 32 * (bands + 1) + 1; }

// Band edges normalised to the Nyquist frequency (1.0 is 22050 Hz).
struct BandEdges {
  double lo;
  double hi;
};

// The edges of the bands, edges[k] for band k + 1 (lowest first). The bands
// divide 10 Hz to 20480 Hz into equal logarithmic steps of ratio
// p = 2048^(1/n); the top band reaches up to 22050 Hz. The edges are found
// from the top down, each lower edge the upper one divided by p, so that
// rounding accumulates from band to band (the lowest edge is 10 Hz up to
// that rounding). edges.size() is the band count.
void GraphEqBandEdges(std::span<BandEdges> edges);

// The combined taps for the gains (gains[k] for band k + 1), into taps
// (GraphEqLength(gains.size()) of them). Each band adds gain × its band-pass
// taps 2·sin(π·i·(hi − lo)/2)·cos(π·i·(hi + lo)/2)/(π·i) under a Hamming
// window, the highest band first; every tap is the same double a band by
// band design would give. Large designs run on several threads, each owning
// a range of taps and adding the bands to it in the same order. False when
// the work memory cannot be had (taps then undefined); nothing throws.
bool DesignGraphEq(std::span<const double> gains, std::span<double> taps);

}  // namespace ondul::fx
