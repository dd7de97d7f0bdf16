// A resampler of interleaved floating-point frames, for an export whose
// format is written at another rate than the tracs' (Opus): libsoxr at high
// quality, as the import resamples.
#pragma once

#include <cstddef>

#include "audio/reason.h"

struct soxr;  // libsoxr's soxr_t

namespace ondul::audio {

class RateConverter {
 public:
  RateConverter() = default;
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Makes the resampler: false, with libsoxr's reason, when it cannot.
  bool Start(int from_rate, int to_rate, int channels, Reason* reason);
  explicit operator bool() const { return resampler_ != nullptr; }

  // Takes up to frames frames of in (in null: the end of the input, after
  // which the delayed output comes) and makes up to room frames into out:
  // the frames it used and made. False, with libsoxr's reason, on a failure.
  bool Process(const float* in, std::size_t frames, std::size_t* used, float* out, std::size_t room,
               std::size_t* made, Reason* reason);

 private:
  soxr* resampler_ = nullptr;
};

}  // namespace ondul::audio
