// The vocoder's frame-by-frame spectral gate, on 16-bit samples.
//
// Frames of 4096 samples start every 410 samples. Each is windowed, taken to
// (magnitude, frequency) pairs, every bin below the threshold silenced, and
// turned back into samples that are windowed again and added, with 16-bit
// wrap-around, into the destination. With threshold 0 a steady signal comes
// out about 3.94 times larger.
#pragma once

#include <cstddef>
#include <cstdint>

#include "spectral/phase_vocoder.h"

namespace ondul::spectral {

inline constexpr std::size_t kGateFrame = 4096;           // window and transform length
inline constexpr std::size_t kGateBins = kGateFrame / 2;  // complex values per transform
inline constexpr std::size_t kGateHop = 410;              // samples between frame starts
inline constexpr std::size_t kGateInterpolation = 2048;   // frame spacing of the frequency scale
inline constexpr std::size_t kGateChannel = 1;

// Frames processed for a run of n samples: 10 n / 4096, none below 410.
int64_t GateFrames(int64_t n);

// Samples read from the source and added to the destination for a run of n:
// 410 (F - 1) + 4096 for F frames, n itself when there is no frame.
int64_t GateSpan(int64_t n);

// Both run GateFrames(n) frames from source into destination, each reading
// and adding GateSpan(n) samples, which the caller has checked. Source and
// destination may be the same or overlap: each frame reads the source as the
// frames before it have left it. threshold is in full-scale units (0 to 1).
// Their work memory is the library's (trac/work_memory.h), obtained once per
// call and given back before it returns. False, with nothing written and the
// memories untouched, when that memory is refused. Otherwise they add to
// wrapped how many samples of the destination they stored wrapped: those
// into which some frame's store wrapped, the sample's value and the frame's
// truncated contribution adding up to one outside the 16-bit range (each
// sample counted once, however many frames wrapped it).

// Written step for step in double precision: the reference.
bool GateReference(const int16_t* source, int16_t* destination, int64_t n, double threshold,
                   PhaseMemories& memories, int64_t& wrapped);

// Where the fast gate spends its time, for the benchmark: nanoseconds in
// the two transforms and in the polar pass between them, and the shortest
// time of a whole frame (the least disturbed by other work on the machine);
// and how often it left its fast rules: bins taken by the definition's
// steps with libm, frames recomputed as the definition makes them, and the
// calls of libm's atan2, hypot, cos and sin all that took.
struct GateProfile {
  int64_t transform_ns = 0, polar_ns = 0;
  int64_t fastest_frame_ns = INT64_MAX;
  int64_t frames = 0, exact_bins = 0, recomputed_frames = 0, libm_calls = 0;
};

// Samples in full-scale units, each samples[i] / 32767 rounded as the
// division rounds, by the fast gate's vector code (on the active path).
void ToFullScale(const int16_t* samples, std::size_t n, double* units);

// The same gate, fast, on the active vector path (the reference itself on
// the plain one): every stored sample and the memories it leaves are the
// reference's, and so is the count of those wrapped. With a profile, each
// frame's steps are timed into it.
bool SpectralGate(const int16_t* source, int16_t* destination, int64_t n, double threshold,
                  PhaseMemories& memories, int64_t& wrapped, GateProfile* profile = nullptr);

}  // namespace ondul::spectral
