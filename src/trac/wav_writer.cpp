#include "trac/wav_writer.h"

#include <bit>
#include <cstddef>

#include "trac/work_memory.h"

namespace ondul::wav {
namespace {

// A sample as the two bytes of the file, low byte first, in the host's
// 16-bit unit (so that whole blocks are built without byte-by-byte stores).
uint16_t FileOrder(int16_t s) {
  const auto u = static_cast<uint16_t>(s);
  if constexpr (std::endian::native == std::endian::little) return u;
  return static_cast<uint16_t>(u << 8 | u >> 8);
}

}  // namespace

bool WriteFrames(std::FILE* file, FrameTargets tracs, uint32_t frames) {
  const int16_t* const left = tracs.left;
  const int16_t* const right = tracs.right;
  const std::size_t channels = right != nullptr ? 2 : 1;
  const std::size_t frame_bytes = 2 * channels;
  const WorkArray<uint16_t> block(BlockBytesFor(frames, frame_bytes) / 2);
  if (!block) return false;
  uint16_t* const out = block.get();
  for (uint32_t done = 0; done < frames;) {
    const std::size_t count = BlockBytesFor(frames - done, frame_bytes) / frame_bytes;
    if (right != nullptr) {
      for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = FileOrder(left[done + i]);
        out[2 * i + 1] = FileOrder(right[done + i]);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) out[i] = FileOrder(left[done + i]);
    }
    // The file is incomplete after a failed write whatever follows; the close
    // reports it.
    if (std::fwrite(out, 2, count * channels, file) != count * channels) return true;
    done += static_cast<uint32_t>(count);
  }
  return true;
}

}  // namespace ondul::wav
