#include "trac/wav_writer.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "trac/wav_block.h"

namespace ondul::wav {
namespace {

void PutSample(uint8_t* out, int16_t s) {
  const auto u = static_cast<uint16_t>(s);
  out[0] = static_cast<uint8_t>(u);
  out[1] = static_cast<uint8_t>(u >> 8);
}

}  // namespace

void WriteFrames(std::FILE* file, const int16_t* left, const int16_t* right, uint32_t frames) {
  const std::size_t channels = right != nullptr ? 2 : 1;
  const std::size_t frame_bytes = 2 * channels;
  const auto block = std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t count = std::min<std::size_t>(kBlockBytes / frame_bytes, frames - done);
    uint8_t* out = block.get();
    for (std::size_t i = done; i < done + count; ++i, out += frame_bytes) {
      PutSample(out, left[i]);
      if (right != nullptr) PutSample(out + 2, right[i]);
    }
    // The file is incomplete after a failed write whatever follows; the close
    // reports it.
    if (std::fwrite(block.get(), 1, count * frame_bytes, file) != count * frame_bytes) return;
    done += count;
  }
}

}  // namespace ondul::wav
