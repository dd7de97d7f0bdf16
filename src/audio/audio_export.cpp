#include "audio/audio_export.h"

#include <sndfile.h>

#include <algorithm>

#include "audio/audio_format.h"
#include "audio/library_headroom.h"

namespace ondul::audio {
namespace {

constexpr std::size_t kBlockFrames = 16384;
constexpr float kUnit = 1.0f / 32768.0f;

bool Coded(int format) { return EncodingBits(format) == 0; }
std::size_t Samples(int channels) { return static_cast<std::size_t>(channels) * kBlockFrames; }

}  // namespace

// The block first, then the encoder's room: the room is what remains.
ExportBlock::ExportBlock(int format, int channels)
    : needed_(Coded(format) || channels == 2),
      shorts_(!Coded(format) && channels == 2 ? WorkArray<int16_t>(Samples(channels))
                                              : WorkArray<int16_t>()),
      floats_(Coded(format) ? WorkArray<float>(Samples(channels)) : WorkArray<float>()),
      encoder_room_(HeadroomFor(EncoderNeed(format, channels))) {}

unsigned WriteAudio(SNDFILE* file, int format, std::span<const int16_t> left,
                    std::span<const int16_t> right, const ExportBlock& block, Reason* reason) {
  const int channels = right.empty() ? 1 : 2;
  const bool coded = Coded(format);
  float* const floats = block.floats();
  int16_t* const shorts = block.shorts();
  for (std::size_t done = 0; done < left.size();) {
    const std::size_t n = std::min(kBlockFrames, left.size() - done);
    sf_count_t written = 0;
    if (coded) {
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          floats[channels * i + c] = static_cast<float>((c == 0 ? left : right)[done + i]) * kUnit;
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
  return 0;
}

}  // namespace ondul::audio
