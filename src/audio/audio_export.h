// The export of one or two tracs into a sound file that libsndfile writes.
#pragma once

#include <cstdint>
#include <span>

#include "audio/rate_converter.h"
#include "audio/reason.h"
#include "core/error_code.h"
#include "core/headroom.h"
#include "core/work_memory.h"

struct sf_private_tag;  // libsndfile's SNDFILE

namespace ondul::audio {

inline constexpr unsigned kWriteFailed = Number(ErrorCode::kAudioNotWritten);

// The work memory a write of the format moves its frames through, and the
// room for the encoder's own memory (and the resampler's, for a format
// written at another rate: audio/library_headroom.h), all made sure of
// before the file is made and held while the block lives: false when any
// cannot be had. Mono PCM and FLAC need no block (the trac's samples are
// written as they are); a format written at another rate (Opus) has a
// second block for the resampled frames.
class ExportBlock {
 public:
  ExportBlock(int format, int channels);
  explicit operator bool() const {
    return (!needed_ || shorts_ || (floats_ && (!resampled_needed_ || resampled_))) &&
           encoder_room_;
  }
  int16_t* shorts() const { return shorts_.get(); }      // stereo PCM and FLAC
  float* floats() const { return floats_.get(); }        // coded forms
  float* resampled() const { return resampled_.get(); }  // Opus

 private:
  bool needed_;
  bool resampled_needed_;
  WorkArray<int16_t> shorts_;
  WorkArray<float> floats_;
  WorkArray<float> resampled_;
  Headroom encoder_room_;
};

// Writes the samples of left, and of right unless it is empty (then the
// file has one channel), frame by frame into a file opened for writing with
// that many channels, through block (made for the same format and channels).
// right, when given, is as long as left. A format written at another rate
// (ExportRate) goes through converter, started from 44100 Hz to that rate
// for that many channels, and the file holds the frames at its rate, the
// count rounded to the nearest (FramesFromTracRate); converter is unused,
// and may be null, for the others. Returns 0, or kWriteFailed with
// libsndfile's reason, or ErrorCode 126 (kResamplerFailed) with libsoxr's.
//
// PCM and FLAC files are given the 16-bit samples as they are. Coded forms
// (Vorbis, Opus, MP3: encodings without a sample width) are given them as
// floating point, value / 32768: libsndfile 1.2's MP3 encoder mangles
// stereo written as 16-bit samples, and the coders work in floating point
// either way.
unsigned WriteAudio(sf_private_tag* file, int format, std::span<const int16_t> left,
                    std::span<const int16_t> right, const ExportBlock& block,
                    RateConverter* converter, Reason* reason);

}  // namespace ondul::audio
