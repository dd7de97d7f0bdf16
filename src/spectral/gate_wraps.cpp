/*
 * Counts wrapped samples through a rolling bitmap: Merge first retires finished words into a
 * running total when the frame would not fit, then ORs the frame's bits in at its offset, and
 * Count adds whatever the window still holds. Frames must come in ascending order of start, since
 * a retired word can no longer be marked.
 */
#include "spectral/gate_wraps.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ondul::spectral {
namespace {

int64_t Marked(const uint64_t* words, std::size_t n) {
  int64_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += std::popcount(words[i]);
  return count;
}

}  // namespace

WrapMarks::WrapMarks(uint64_t* memory) : words_(memory) { std::fill(words_, words_ + kWords, 0); }

void WrapMarks::Merge(const uint8_t* frame_bits, int64_t start) {
  if (start + static_cast<int64_t>(kGateFrame) > from_ + static_cast<int64_t>(64 * (kWords - 1))) {
    // The words below the one of start are final: counted, the rest moved
    // down.
    const auto done = std::min(static_cast<std::size_t>((start - from_) / 64), kWords);
    counted_ += Marked(words_, done);
    std::memmove(words_, words_ + done, (kWords - done) * sizeof(uint64_t));
    std::fill(words_ + (kWords - done), words_ + kWords, 0);
    from_ += static_cast<int64_t>(64 * done);
  }
  const auto at = static_cast<std::size_t>(start - from_);
  const std::size_t word = at / 64, shift = at % 64;
  for (std::size_t w = 0; w < kFrameBytes / 8; ++w) {
    uint64_t bits = 0;
    for (std::size_t b = 0; b < 8; ++b) bits |= uint64_t{frame_bits[8 * w + b]} << (8 * b);
    words_[word + w] |= bits << shift;
    // The window's last word is kept spare for this spill. Without the test, a shift of 0 would
    // become a shift by 64, which is undefined.
    if (shift != 0) words_[word + w + 1] |= bits >> (64 - shift);
  }
}

int64_t WrapMarks::Count() const { return counted_ + Marked(words_, kWords); }

}  // namespace ondul::spectral
