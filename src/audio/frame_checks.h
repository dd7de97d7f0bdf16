// Checks of the frame count that libsndfile finds for a file against what
// the file holds, so that neither a broken header nor a cut file passes for
// a good one.
#pragma once

#include <cstdint>

#include "audio/reason.h"

struct sf_private_tag;  // libsndfile's SNDFILE

namespace ondul::audio {

// No coded form packs more frames into a byte: a FLAC block of 65535 frames
// of silence takes a dozen bytes, Vorbis silence some 450 frames a byte.
inline constexpr int64_t kMostFramesPerCodedByte = 65536;

// False, with the reason, for a count libsndfile cannot tell (it answers
// the largest number for one) or more frames than `bytes` bytes can hold:
// PCM, float, A-law and u-law by the bits of their samples, a coded form
// (FLAC, ALAC, Vorbis, MP3, ADPCM) at most kMostFramesPerCodedByte frames a
// byte. A size of -1 (a pipe) bounds nothing.
bool CountFitsTheFile(int64_t frames, int format, int channels, int64_t bytes, Reason* reason);

// False, with the reason (the frames found, the bytes of data announced and
// held), when the header announces more data than the file holds: libsndfile
// then counts only the frames the file holds, and says so in its log
// ("data : 100000 (should be 0)") for the data chunks of WAV, WAVEX, RF64,
// CAF, AIFF (SSND) and AU. A size of 2^31 - 2^24 bytes or more is taken for
// the placeholder of a file written as a stream, which announces no length
// (SoX writes 0x7FFFF000, others 0xFFFFFFFF).
bool DataHoldsWhatTheHeaderAnnounces(sf_private_tag* file, int64_t frames, Reason* reason);

}  // namespace ondul::audio
