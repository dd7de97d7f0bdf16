// The export of one or two tracs into a sound file that libsndfile writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/error_code.h"

struct sf_private_tag;  // libsndfile's SNDFILE

namespace ondul::audio {

inline constexpr unsigned kWriteFailed = Number(ErrorCode::kAudioNotWritten);

// Writes the samples of left, and of right unless it is empty (then the
// file has one channel), frame by frame into a file opened for writing with
// that many channels. right, when given, is as long as left. Returns 0, or
// kWriteFailed with libsndfile's reason.
//
// PCM and FLAC files are given the 16-bit samples as they are. Coded forms
// (Vorbis, MP3: encodings without a sample width) are given them as floating
// point, value / 32768: libsndfile 1.2's MP3 encoder mangles stereo written
// as 16-bit samples, and the coders work in floating point either way.
unsigned WriteAudio(sf_private_tag* file, int format, std::span<const int16_t> left,
                    std::span<const int16_t> right, std::string* reason);

}  // namespace ondul::audio
