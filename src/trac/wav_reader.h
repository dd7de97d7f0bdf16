// Conversion of WAV sample data from a stream into tracs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "trac/wav_block.h"
#include "trac/wave_header.h"

namespace ondul::wav {

enum class Mode { kOverwrite, kMix };

enum class FramesOutcome { kRead, kBadResolution, kNoWorkMemory };

// Frames in the data chunk for a stereo or mono read: the data size (as an
// unsigned number) over the frame size, where a sample is 1 byte for 8-bit
// data and 2 bytes for every other resolution. The channel count of the
// header plays no part: the caller chooses the layout.
uint32_t FramesInData(const WaveHeader& header, bool stereo);

// Reads at most `frames` frames of `bits`-bit samples from the stream's
// position and stores (or, with kMix, adds with 16-bit wrap-around) them
// into the targets, which must hold `frames` samples each. 8-bit samples are
// unsigned bytes times 128; 16-bit ones are signed, low byte first.
//
// Reading ends when the stream ends before the first byte of a frame. A frame
// the stream ends inside is completed with 0xFF bytes and is the last one.
// For a resolution other than 8 or 16 bits nothing is stored: kBadResolution
// once a first byte exists (no data, no complaint).
//
// The stream is read in large blocks; the result is the same as reading it
// one byte at a time, and working memory is one block whatever the length.
// When that block is refused, nothing is read: kNoWorkMemory.
FramesOutcome ReadFrames(std::FILE* file, int bits, uint32_t frames, FrameTargets targets,
                         Mode mode);

}  // namespace ondul::wav
