/*
 * Resamples interleaved 32-bit float frames through one libsoxr stream, which Start makes, Process
 * feeds and drains, and the destructor frees. Process hands the stream on unchecked, so a Start
 * that answered true must come first.
 */
#include "audio/rate_converter.h"

#include <soxr.h>

namespace ondul::audio {

RateConverter::~RateConverter() {
  if (resampler_ != nullptr) soxr_delete(resampler_);
}

bool RateConverter::Start(int from_rate, int to_rate, int channels, Reason* reason) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  resampler_ = soxr_create(from_rate, to_rate, static_cast<unsigned>(channels), &error, &io,
                           &quality, &runtime);
  if (error == nullptr && resampler_ != nullptr) return true;
  // The handle is cleared after the delete, so that operator bool answers false and the destructor
  // does not free it twice.
  if (resampler_ != nullptr) soxr_delete(resampler_);
  resampler_ = nullptr;
  reason->Set(error != nullptr ? error : "the resampler could not be made");
  return false;
}

bool RateConverter::Process(const float* in, std::size_t frames, std::size_t* used, float* out,
                            std::size_t room, std::size_t* made, Reason* reason) {
  *used = *made = 0;
  // A null in tells libsoxr that the input has ended; used then stays 0 while made counts the
  // delayed frames.
  if (const soxr_error_t error = soxr_process(resampler_, in, in != nullptr ? frames : 0,
                                              in != nullptr ? used : nullptr, out, room, made)) {
    reason->Set(error);
    return false;
  }
  return true;
}

}  // namespace ondul::audio
