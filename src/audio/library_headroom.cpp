#include "audio/library_headroom.h"

#include <sndfile.h>

#include "audio/audio_format.h"
#include "core/sample.h"

namespace ondul::audio {
namespace {

constexpr std::size_t kKiB = 1024;

// Measured peaks (tests/address_space/library_peaks.cpp, docs/memory.md):
// decoders up to 676 KiB (a six-channel Vorbis file of the highest
// quality), encoders up to 672 KiB (stereo Vorbis), the resampler up to
// 1.1 MiB a channel (from 2^31 - 1 Hz, 0.3 to 0.7 MiB at common rates) and
// about 115 bytes a channel for every output frame that an input frame
// becomes when upsampling (4.9 MiB a channel from 1 Hz).
constexpr std::size_t kDecoder = 2048 * kKiB;
constexpr std::size_t kEncoderBase = 512 * kKiB;
constexpr std::size_t kEncoderChannel = 512 * kKiB;
constexpr std::size_t kResamplerChannel = 1536 * kKiB;
constexpr std::size_t kResamplerPerRatio = 160;

bool Encoded(int format) {
  return EncodingBits(format) == 0 || (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
}

}  // namespace

std::size_t DecoderNeed() noexcept { return kDecoder; }

std::size_t EncoderNeed(int format, int channels) noexcept {
  if (!Encoded(format)) return 0;
  return kEncoderBase + kEncoderChannel * static_cast<std::size_t>(channels);
}

std::size_t ResamplerNeed(int rate, int channels) noexcept {
  const auto ratio = static_cast<std::size_t>(
      rate > 0 && rate < kSampleRateInt ? (kSampleRateInt + rate - 1) / rate : 1);
  return static_cast<std::size_t>(channels) * (kResamplerChannel + kResamplerPerRatio * ratio);
}

}  // namespace ondul::audio
