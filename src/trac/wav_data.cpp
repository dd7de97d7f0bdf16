#include "trac/wav_data.h"

#include <algorithm>

#include "trac/sample.h"
#include "trac/wav_format.h"
#include "trac/work_memory.h"

namespace ondul::wav {
namespace {

// The block for moving frames of frame_bytes each: at most kBlockBytes, no
// larger than the frames need. When that much memory cannot be had, a small
// block of its own does the same work in more calls, so that a copy never
// fails for want of a buffer.
class Block {
 public:
  Block(uint32_t frames, std::size_t frame_bytes) {
    const std::size_t bytes = std::min(kBlockBytes / frame_bytes, std::size_t{frames}) * frame_bytes;
    if (bytes > kSpareBytes) heap_ = static_cast<uint8_t*>(TryAllocate(bytes));
    if (heap_ != nullptr) heap_bytes_ = bytes;
    data_ = heap_ != nullptr ? heap_ : spare_;
    frames_ = (heap_ != nullptr ? bytes : kSpareBytes) / frame_bytes;
  }
  ~Block() { Deallocate(heap_, heap_bytes_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8_t* data() { return data_; }
  // Frames the block holds.
  std::size_t frames() const { return frames_; }

 private:
  static constexpr std::size_t kSpareBytes = std::size_t{1} << 14;  // a multiple of 4
  uint8_t* heap_ = nullptr;
  std::size_t heap_bytes_ = 0;
  alignas(4) uint8_t spare_[kSpareBytes];  // holds 16-bit units too
  uint8_t* data_;
  std::size_t frames_;
};

template <int SampleBytes>
int16_t Decode(const uint8_t* in) {
  if constexpr (SampleBytes == 1)
    return static_cast<int16_t>(in[0] * 128);  // not re-centred: 128 gives 16384
  else
    return static_cast<int16_t>(LoadLe16(in));
}

template <int SampleBytes, int Channels, bool Mix>
void Store(const uint8_t* in, std::size_t frames, int16_t* const* out) {
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < Channels; ++c) {
      const int16_t s = Decode<SampleBytes>(in + (i * Channels + c) * SampleBytes);
      out[c][i] = Mix ? WrapAdd(out[c][i], s) : s;
    }
}

using StoreFn = void (*)(const uint8_t*, std::size_t, int16_t* const*);

template <int SampleBytes, int Channels>
StoreFn PickMode(Mode mode) {
  return mode == Mode::kMix ? Store<SampleBytes, Channels, true>
                            : Store<SampleBytes, Channels, false>;
}

StoreFn PickStore(int bits, bool stereo, Mode mode) {
  if (bits == 8) return stereo ? PickMode<1, 2>(mode) : PickMode<1, 1>(mode);
  if (bits == 16) return stereo ? PickMode<2, 2>(mode) : PickMode<2, 1>(mode);
  return nullptr;
}

// 16-bit mono data over a trac whose samples are in file order: one read
// from the stream into the trac. Measured on 10 minutes: 9 against 12 ms
// through the block when the trac's pages are present; into a trac never
// touched, whose first-touch page faults then fall inside the system's copy,
// about a tenth slower end to end than the block. Tracs whose memory comes
// in huge pages take few such faults.
DataStatus ReadStraight(std::FILE* file, uint32_t frames, int16_t* trac) {
  auto* const bytes = reinterpret_cast<uint8_t*>(trac);
  const std::size_t want = std::size_t{frames} * 2;
  const std::size_t got = std::fread(bytes, 1, want, file);
  if (got < want && std::ferror(file) != 0) return DataStatus::kStreamFailed;
  if (got % 2 != 0) bytes[got] = 0xFF;  // the high byte the stream ended before
  return DataStatus::kDone;
}

}  // namespace

DataStatus ReadFrames(std::FILE* file, int bits, uint32_t frames, IntoTracs tracs, Mode mode) {
  const bool stereo = tracs.right != nullptr;
  if (kSamplesInFileOrder && bits == 16 && !stereo && mode == Mode::kOverwrite)
    return ReadStraight(file, frames, tracs.left);
  if (frames == 0) return DataStatus::kDone;
  const std::size_t frame_bytes = ReadSampleBytes(bits) * (stereo ? 2 : 1);
  const StoreFn store = PickStore(bits, stereo, mode);
  Block block(frames, frame_bytes);
  uint8_t* const in = block.data();
  int16_t* out[2] = {tracs.left, tracs.right};
  uint32_t remaining = frames;
  while (remaining > 0) {
    // Whole frames only, so that a short read always means the stream ended
    // (or failed).
    const std::size_t want = std::min(block.frames(), std::size_t{remaining}) * frame_bytes;
    const std::size_t got = std::fread(in, 1, want, file);
    if (got < want && std::ferror(file) != 0) return DataStatus::kStreamFailed;
    if (got == 0) break;
    if (store == nullptr) return DataStatus::kBadResolution;
    std::size_t whole = got / frame_bytes;
    if (got % frame_bytes != 0) {
      std::fill(in + got, in + (whole + 1) * frame_bytes, uint8_t{0xFF});
      ++whole;
    }
    store(in, whole, out);
    out[0] += whole;
    if (stereo) out[1] += whole;
    remaining -= static_cast<uint32_t>(whole);
    if (got < want) break;
  }
  return DataStatus::kDone;
}

DataStatus WriteFrames(std::FILE* file, FromTracs tracs, uint32_t frames) {
  const int16_t* const left = tracs.left;
  const int16_t* const right = tracs.right;
  // Mono data goes through the block too, where it is only copied: handing
  // the whole trac to one write measured 1.3 to 1.5 times as long (the
  // system's copy from memory outside the cache is the slow one), against a
  // copy into the block followed by the system's copy from the cache.
  const std::size_t channels = right != nullptr ? 2 : 1;
  Block block(frames, 2 * channels);
  auto* const out = reinterpret_cast<uint16_t*>(block.data());
  for (uint32_t done = 0; done < frames;) {
    const std::size_t count = std::min(block.frames(), std::size_t{frames - done});
    if (right != nullptr) {
      for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = SampleInFileOrder(left[done + i]);
        out[2 * i + 1] = SampleInFileOrder(right[done + i]);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) out[i] = SampleInFileOrder(left[done + i]);
    }
    if (std::fwrite(out, 2, count * channels, file) != count * channels)
      return DataStatus::kStreamFailed;
    done += static_cast<uint32_t>(count);
  }
  return DataStatus::kDone;
}

}  // namespace ondul::wav
