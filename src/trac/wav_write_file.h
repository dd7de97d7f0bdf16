// The writing of tracs into one open WAV file: what WavWriteStereo and
// WavWriteMono do once the file is open.
#pragma once

#include <cstdint>
#include <cstdio>

#include "trac/wav_file.h"
#include "trac/wav_tracs.h"

namespace ondul::wav {

struct WriteRequest {
  unsigned function_number = 0;
  TracPointers tracs;
  int32_t frames = 0;  // at least 1
};

// Writes the 16-bit 44100 Hz header, then checks the tracs (so a refused
// trac leaves the header alone in the file), then the frames. Reports every
// failure itself.
FileStatus WriteWavFile(std::FILE* file, const WriteRequest& request);

}  // namespace ondul::wav
