#include "spectral/gate_wraps.h"

#include <algorithm>
#include <cstring>

namespace ondul::spectral {
namespace {

int64_t Marked(const int32_t* marks, std::size_t n) {
  int64_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += marks[i] != 0;
  return count;
}

}  // namespace

WrapMarks::WrapMarks(int32_t* memory) : marks_(memory) { std::fill(marks_, marks_ + kSize, 0); }

int32_t* WrapMarks::At(int64_t start) {
  if (start + static_cast<int64_t>(kGateFrame) > from_ + static_cast<int64_t>(kSize)) {
    // The samples below start are final: counted, and the rest moved down.
    const auto done = std::min(static_cast<std::size_t>(start - from_), kSize);
    counted_ += Marked(marks_, done);
    std::memmove(marks_, marks_ + done, (kSize - done) * sizeof(int32_t));
    std::fill(marks_ + (kSize - done), marks_ + kSize, 0);
    from_ = start;
  }
  return marks_ + (start - from_);
}

int64_t WrapMarks::Count() const { return counted_ + Marked(marks_, kSize); }

}  // namespace ondul::spectral
