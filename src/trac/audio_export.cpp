/*
 * Writes one or two spans of samples to an open libsndfile handle block by block, interleaving
 * them when there is a right channel.
 */
#include "trac/audio_export.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace ondul::audio {
namespace {

constexpr std::size_t kBlockFrames = 16384;

}  // namespace

unsigned WriteAudio(SNDFILE* file, std::span<const int16_t> left, std::span<const int16_t> right,
                    std::string* reason) {
  // The size of left alone sets the frame count, so a non-empty right must be at least as long.
  const bool stereo = !right.empty();
  std::vector<int16_t> block(stereo ? 2 * kBlockFrames : 0);
  for (std::size_t done = 0; done < left.size();) {
    const std::size_t n = std::min(kBlockFrames, left.size() - done);
    // Mono frames go out straight from the caller's samples.
    const int16_t* frames = left.data() + done;
    if (stereo) {
      for (std::size_t i = 0; i < n; ++i) {
        block[2 * i] = left[done + i];
        block[2 * i + 1] = right[done + i];
      }
      frames = block.data();
    }
    if (sf_writef_short(file, frames, static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n)) {
      *reason = sf_strerror(file);
      return kWriteFailed;
    }
    done += n;
  }
  return 0;
}

}  // namespace ondul::audio
