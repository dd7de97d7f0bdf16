#include "audio/audio_export.h"

#include <sndfile.h>

#include <algorithm>

#include "audio/audio_format.h"
#include "audio/library_headroom.h"
#include "core/sample.h"

namespace ondul::audio {
namespace {

constexpr std::size_t kBlockFrames = 16384;
constexpr float kUnit = 1.0f / 32768.0f;

bool Coded(int format) { return EncodingBits(format) == 0; }
bool Resampled(int format) { return ExportRate(format) != kSampleRateInt; }

// Writes n frames of floats: 0, or kWriteFailed with libsndfile's reason.
unsigned WriteFloats(SNDFILE* file, const float* frames, std::size_t n, Reason* reason) {
  if (sf_writef_float(file, frames, static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n))
    return 0;
  reason->Sndfile(sf_error(file));
  return kWriteFailed;
}

// The frames of a format written at another rate: each block goes through
// the converter, and what it makes is written, up to the file's count.
class ConvertedWrite {
 public:
  ConvertedWrite(SNDFILE* file, RateConverter* converter, float* out, int channels, int64_t frames)
      : file_(file), converter_(converter), out_(out), channels_(channels), left_(frames) {}

  // n frames of in (null: the end of the input, then the delayed output).
  unsigned Put(const float* in, std::size_t n, Reason* reason) {
    do {
      std::size_t used = 0, made = 0;
      if (!converter_->Process(in, n, &used, out_, kBlockFrames, &made, reason))
        return Number(ErrorCode::kResamplerFailed);
      const auto kept = static_cast<std::size_t>(std::min<int64_t>(left_, made));
      if (kept > 0) {
        if (const unsigned status = WriteFloats(file_, out_, kept, reason)) return status;
        left_ -= static_cast<int64_t>(kept);
      }
      if (used == 0 && made == 0) break;
      if (in != nullptr) in += used * static_cast<std::size_t>(channels_);
      n -= std::min(n, used);
    } while ((in == nullptr || n > 0) && left_ > 0);
    return 0;
  }

 private:
  SNDFILE* file_;
  RateConverter* converter_;
  float* out_;  // room for kBlockFrames frames
  int channels_;
  int64_t left_;  // frames the file still needs
};

std::size_t Samples(int channels) { return static_cast<std::size_t>(channels) * kBlockFrames; }

// The room of the encoder, and of the resampler for a format written at
// another rate (its need measured for the import's resampling from
// 44100 Hz stands for the export's, to 48000 Hz, as close a ratio).
std::size_t ExportNeed(int format, int channels) {
  return EncoderNeed(format, channels) +
         (Resampled(format) ? ResamplerNeed(kSampleRateInt, channels) : 0);
}

}  // namespace

// The blocks first, then the room: the room is what remains.
ExportBlock::ExportBlock(int format, int channels)
    : needed_(Coded(format) || channels == 2),
      resampled_needed_(Resampled(format)),
      shorts_(!Coded(format) && channels == 2 ? WorkArray<int16_t>(Samples(channels))
                                              : WorkArray<int16_t>()),
      floats_(Coded(format) ? WorkArray<float>(Samples(channels)) : WorkArray<float>()),
      resampled_(resampled_needed_ ? WorkArray<float>(Samples(channels)) : WorkArray<float>()),
      encoder_room_(HeadroomFor(ExportNeed(format, channels))) {}

unsigned WriteAudio(SNDFILE* file, int format, std::span<const int16_t> left,
                    std::span<const int16_t> right, const ExportBlock& block,
                    RateConverter* converter, Reason* reason) {
  const int channels = right.empty() ? 1 : 2;
  const bool coded = Coded(format);
  const bool resampled = Resampled(format);
  float* const floats = block.floats();
  int16_t* const shorts = block.shorts();
  ConvertedWrite converted(
      file, converter, block.resampled(), channels,
      FramesFromTracRate(static_cast<int64_t>(left.size()), ExportRate(format)));
  for (std::size_t done = 0; done < left.size();) {
    const std::size_t n = std::min(kBlockFrames, left.size() - done);
    sf_count_t written = 0;
    if (coded) {
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          floats[channels * i + c] = static_cast<float>((c == 0 ? left : right)[done + i]) * kUnit;
      if (resampled) {
        if (const unsigned status = converted.Put(floats, n, reason)) return status;
        done += n;
        continue;
      }
      written = sf_writef_float(file, floats, static_cast<sf_count_t>(n));
    } else if (channels == 1) {
      written = sf_writef_short(file, left.data() + done, static_cast<sf_count_t>(n));
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        shorts[2 * i] = left[done + i];
        shorts[2 * i + 1] = right[done + i];
      }
      written = sf_writef_short(file, shorts, static_cast<sf_count_t>(n));
    }
    if (written != static_cast<sf_count_t>(n)) {
      reason->Sndfile(sf_error(file));
      return kWriteFailed;
    }
    done += n;
  }
  // The converter's delayed output ends the file.
  return resampled ? converted.Put(nullptr, 0, reason) : 0;
}

}  // namespace ondul::audio
