#include "trac/wav_read_file.h"

#include <algorithm>

#include "rexx/report.h"

namespace ondul::wav {
namespace {

// A count beyond 32 bits designates more samples than any trac holds; at
// INT32_MAX the check refuses it all the same.
int32_t TracCount(uint32_t frames) {
  return static_cast<int32_t>(std::min<uint32_t>(frames, INT32_MAX));
}

}  // namespace

FileStatus ReadWavFile(std::FILE* file, const ReadRequest& request) {
  const unsigned fn = request.function_number;
  WaveHeader header;
  if (!ReadHeader(file, &header)) {
    ReportError(fn, ErrorCode::kHeaderNotRead);
    return FileStatus::kHeaderNotRead;
  }
  if (!HasRiffWaveTags(header)) {
    ReportError(fn, ErrorCode::kNoRiffWave);
    return FileStatus::kNotRiffWave;
  }
  // A negative position cannot be set: reading goes on right after the
  // header. A position past the end gives an empty read.
  if (request.offset && *request.offset >= 0) std::fseek(file, *request.offset, SEEK_SET);

  // Each trac must hold the whole data chunk, whatever the offset and limit.
  const uint32_t frames = FramesInData(header, request.tracs.stereo);
  const FrameTargets targets = CheckTracs(request.tracs, TracCount(frames), fn);
  if (targets.left == nullptr) return FileStatus::kTracRefused;
  switch (ReadFrames(file, Bits(header), std::min(frames, request.frame_limit), targets,
                     request.mode)) {
    case FramesOutcome::kRead:
      return FileStatus::kDone;
    case FramesOutcome::kBadResolution:
      ReportError(fn, ErrorCode::kInvalidResolution);
      return FileStatus::kBadResolution;
    case FramesOutcome::kNoWorkMemory:
      ReportError(fn, ErrorCode::kWorkMemoryNotAllocated);
      return FileStatus::kNoWorkMemory;
  }
  return FileStatus::kDone;
}

}  // namespace ondul::wav
