// The samples of the gate's destination that it stored wrapped, each counted
// once however many of the frames over it wrapped.
//
// A frame adds its truncated contribution to each of its kGateFrame
// samples; that store wraps when the sample's value and the contribution
// add up to a value outside the 16-bit range (the low 16 bits of the sum
// are stored). Every sample lies under about ten frames, so each store that
// wrapped adds 1 to a mark of its sample (and a frame taken back takes its
// 1s back), and the count is of the samples whose mark is not 0. The marks
// are kept for the frames in flight only, in a window that rolls forward:
// a sample before the start of the current frame is under no later one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "spectral/spectral_gate.h"

namespace ondul::spectral {

class WrapMarks {
 public:
  // The marks the window holds: a frame and 16 hops more, so that it rolls
  // once every 16 frames.
  static constexpr std::size_t kSize = kGateFrame + 16 * kGateHop;

  // Over memory for kSize marks, which it clears.
  explicit WrapMarks(int32_t* memory);

  // The kGateFrame marks of the samples from start on, for the frame that
  // starts there; every frame before it starts lower.
  int32_t* At(int64_t start);

  // The samples marked, once every frame has been stored.
  int64_t Count() const;

 private:
  int32_t* marks_;
  int64_t from_ = 0;     // the sample of marks_[0]
  int64_t counted_ = 0;  // marked samples below from_
};

}  // namespace ondul::spectral
