/*
 * Turns the bytes of a WAV data chunk into 16-bit samples in one or two tracs. ReadFrames picks
 * one Store instance for the resolution, layout and mode, then hands it block after block, moving
 * the output pointers on by the frames stored. Those three choices are template parameters, so
 * they are settled once and not for each sample.
 */
#include "trac/wav_reader.h"

#include <cstddef>

#include "trac/sample.h"
#include "trac/work_memory.h"

namespace ondul::wav {
namespace {

template <int SampleBytes>
int16_t Decode(const uint8_t* in) {
  if constexpr (SampleBytes == 1)
    return static_cast<int16_t>(in[0] * 128);  // not re-centred: 128 gives 16384
  else
    return static_cast<int16_t>(static_cast<uint16_t>(in[0] | in[1] << 8));
}

// The samples of a frame lie side by side: in 16-bit stereo, the right sample of frame 3 starts at
// byte (3 * 2 + 1) * 2 = 14.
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

// A resolution other than 8 counts as 2 bytes, even 0, so the frame size used as a divisor is
// never 0.
std::size_t SampleBytes(int bits) { return bits == 8 ? 1 : 2; }

}  // namespace

uint32_t FramesInData(const WaveHeader& header, bool stereo) {
  const std::size_t frame_bytes = SampleBytes(Bits(header)) * (stereo ? 2 : 1);
  return static_cast<uint32_t>(DataSize(header) / frame_bytes);
}

FramesOutcome ReadFrames(std::FILE* file, int bits, uint32_t frames, FrameTargets targets,
                         Mode mode) {
  const bool stereo = targets.right != nullptr;
  const std::size_t frame_bytes = SampleBytes(bits) * (stereo ? 2 : 1);
  const StoreFn store = PickStore(bits, stereo, mode);
  const std::size_t block_bytes = BlockBytesFor(frames, frame_bytes);
  const WorkArray<uint8_t> block(block_bytes);
  if (!block) return FramesOutcome::kNoWorkMemory;
  int16_t* out[2] = {targets.left, targets.right};
  uint32_t remaining = frames;
  while (remaining > 0) {
    // Whole frames only, so that a short read always means the stream ended.
    const std::size_t want = BlockBytesFor(remaining, frame_bytes);
    const std::size_t got = std::fread(block.get(), 1, want, file);
    if (got == 0) break;
    if (store == nullptr) return FramesOutcome::kBadResolution;
    // If 10 bytes of 16-bit stereo arrive, they are 2 whole frames and 2 bytes over: bytes 10 and
    // 11 become 0xFF, the right sample reads as -1, and 3 frames are stored. The padding stays
    // inside the block because want is a whole number of frames.
    std::size_t whole = got / frame_bytes;
    if (got % frame_bytes != 0) {
      std::fill(block.get() + got, block.get() + (whole + 1) * frame_bytes, uint8_t{0xFF});
      ++whole;
    }
    store(block.get(), whole, out);
    out[0] += whole;
    // In mono out[1] is null and must not be moved.
    if (stereo) out[1] += whole;
    remaining -= static_cast<uint32_t>(whole);
    if (got < want) break;
  }
  return FramesOutcome::kRead;
}

}  // namespace ondul::wav
