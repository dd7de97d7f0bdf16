#include "audio/audio_export.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "audio/audio_format.h"

namespace ondul::audio {
namespace {

constexpr std::size_t kBlockFrames = 16384;
constexpr float kUnit = 1.0f / 32768.0f;

}  // namespace

unsigned WriteAudio(SNDFILE* file, int format, std::span<const int16_t> left,
                    std::span<const int16_t> right, std::string* reason) {
  const int channels = right.empty() ? 1 : 2;
  const bool coded = EncodingBits(format) == 0;
  std::vector<int16_t> shorts(coded ? 0 : channels * kBlockFrames);
  std::vector<float> floats(coded ? channels * kBlockFrames : 0);
  for (std::size_t done = 0; done < left.size();) {
    const std::size_t n = std::min(kBlockFrames, left.size() - done);
    sf_count_t written = 0;
    if (coded) {
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          floats[channels * i + c] = static_cast<float>((c == 0 ? left : right)[done + i]) * kUnit;
      written = sf_writef_float(file, floats.data(), static_cast<sf_count_t>(n));
    } else if (channels == 1) {
      written = sf_writef_short(file, left.data() + done, static_cast<sf_count_t>(n));
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        shorts[2 * i] = left[done + i];
        shorts[2 * i + 1] = right[done + i];
      }
      written = sf_writef_short(file, shorts.data(), static_cast<sf_count_t>(n));
    }
    if (written != static_cast<sf_count_t>(n)) {
      *reason = sf_strerror(file);
      return kWriteFailed;
    }
    done += n;
  }
  return 0;
}

}  // namespace ondul::audio
