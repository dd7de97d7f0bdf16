// The reading of one open WAV file into tracs, from its header to its last
// frame: what WavReadStereo and WavReadMono do once the file is open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "trac/wav_file.h"
#include "trac/wav_reader.h"
#include "trac/wav_tracs.h"

namespace ondul::wav {

struct ReadRequest {
  unsigned function_number = 0;
  TracPointers tracs;
  Mode mode = Mode::kOverwrite;
  std::optional<int32_t> offset;  // byte position from the start of the file
  uint32_t frame_limit = 0;       // the most frames to read
};

// Reads the header from the stream's position (the start of the file),
// checks its tags, moves to the offset, checks each trac for the whole data
// chunk and reads the frames. Reports every failure itself.
FileStatus ReadWavFile(std::FILE* file, const ReadRequest& request);

}  // namespace ondul::wav
