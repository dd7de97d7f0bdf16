// The samples of the gate's destination that it stored wrapped, each counted
// once however many of the frames over it wrapped.
//
// A frame adds its truncated contribution to each of its kGateFrame
// samples; that store wraps when the sample's value and the contribution
// add up to a value outside the 16-bit range (the low 16 bits of the sum
// are stored). A frame sets one bit for each of its stores that wrapped, in
// a frame's bits of its own that the frame may write again (a frame taken
// back and recomputed does); the bits of the finished frame are then merged
// into marks of the samples, one bit each, and the count is of the samples
// marked. The marks are kept for the frames in flight only, in a window
// that rolls forward: a sample before the start of the current frame is
// under no later frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "spectral/spectral_gate.h"

namespace ondul::spectral {

class WrapMarks {
 public:
  // A frame's bits: bit b of byte k for its sample 8 k + b.
  static constexpr std::size_t kFrameBytes = kGateFrame / 8;
  // The samples the window holds: a frame and 16 hops more, so that it
  // rolls once every 16 frames, in whole words of 64 samples.
  static constexpr std::size_t kWords = (kGateFrame + 16 * kGateHop + 63) / 64 + 1;

  // Over memory for kWords words, which it clears.
  explicit WrapMarks(uint64_t* memory);

  // Marks the samples whose bits are set in the bits of the frame that
  // starts at start; every frame merged before it starts lower.
  void Merge(const uint8_t* frame_bits, int64_t start);

  // The samples marked, once every frame has been merged.
  int64_t Count() const;

 private:
  uint64_t* words_;
  int64_t from_ = 0;     // the sample of bit 0 of words_[0], a multiple of 64
  int64_t counted_ = 0;  // marked samples below from_
};

}  // namespace ondul::spectral
