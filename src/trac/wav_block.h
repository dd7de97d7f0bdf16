// How sample data moves between files and tracs: in blocks, to or from the
// samples of one or two tracs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ondul::wav {

// A multiple of every frame size (1, 2 and 4 bytes), so that a block holds
// whole frames. Large enough that the file system's cost per call is small
// beside the copying (64 KiB blocks made writing half as fast), and a
// constant working memory whatever the file's length.
inline constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// The block for moving `frames` frames: no larger than they need.
inline std::size_t BlockBytesFor(uint32_t frames, std::size_t frame_bytes) {
  return std::min(kBlockBytes / frame_bytes, std::size_t{frames}) * frame_bytes;
}

// The tracs at the other end: sample i of each belongs to frame i. A mono
// call has no right trac.
struct FrameTargets {
  int16_t* left = nullptr;
  int16_t* right = nullptr;
};

}  // namespace ondul::wav
