// Conversion of tracs into WAV sample data on a stream.
#pragma once

#include <cstdint>
#include <cstdio>

namespace ondul::wav {

// Writes `frames` frames of 16-bit samples, low byte first: sample i of the
// left trac, then (for stereo) sample i of the right one. A mono write has
// no right trac. A failed write ends the writing; the failure stays in the
// stream's error state for the close to report.
void WriteFrames(std::FILE* file, const int16_t* left, const int16_t* right, uint32_t frames);

}  // namespace ondul::wav
