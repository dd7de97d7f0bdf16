// The address space that a call into libsndfile (with its codecs) or
// libsoxr needs for the memory the library takes for itself: the peaks
// measured for the package's own uses of them (docs/memory.md), from which
// HeadroomFor (core/headroom.h) makes the room a call makes sure of before
// it starts.
#pragma once

#include <cstddef>

namespace ondul::audio {

// Opening a sound file to read it, and decoding it: a decoder sets itself
// up in the open and at the first read, and takes no more after that. The
// format is not known before the open, so this covers every format (the
// most is Vorbis, whose tables come from the file).
std::size_t DecoderNeed() noexcept;

// Writing a file of the format with that many channels: an encoder (FLAC,
// Vorbis, MP3) sets itself up at the first write, and takes no more after
// that; libsndfile's own PCM writers take nothing.
std::size_t EncoderNeed(int format, int channels) noexcept;

// Resampling from rate to 44100 Hz with that many channels (1 or 2), at
// the package's quality and block sizes: the resampler's set-up and its
// first blocks, after which it takes no more. Upsampling from a low rate
// holds more frames per input frame.
std::size_t ResamplerNeed(int rate, int channels) noexcept;

}  // namespace ondul::audio
