// The writing of tracs into one open WAV file: what WavWriteStereo and
// WavWriteMono do once the file is open.
#pragma once

#include <cstdint>
#include <cstdio>

#include "trac/wav_file.h"

namespace ondul::wav {

struct WriteRequest {
  unsigned function_number = 0;
  bool stereo = false;
  int32_t left = 0;   // SamplePointer of the left (or only) trac
  int32_t right = 0;  // SamplePointer of the right trac; stereo only
  int32_t frames = 0;  // at least 1
};

// Writes the 16-bit 44100 Hz header, then checks the tracs (so a refused
// trac leaves the header alone in the file), then the frames. Reports every
// failure itself.
FileStatus WriteWavFile(std::FILE* file, const WriteRequest& request);

}  // namespace ondul::wav
