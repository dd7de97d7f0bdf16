// Conversion of tracs into WAV sample data on a stream.
#pragma once

#include <cstdint>
#include <cstdio>

#include "trac/wav_block.h"

namespace ondul::wav {

// Writes `frames` frames of 16-bit samples, low byte first: sample i of the
// left trac, then (for stereo) sample i of the right one. A failed write
// ends the writing; the failure stays in the stream's error state for the
// close to report. False, with nothing written, when the block the frames
// are built in is refused.
bool WriteFrames(std::FILE* file, FrameTargets tracs, uint32_t frames);

}  // namespace ondul::wav
