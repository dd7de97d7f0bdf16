#include "trac/wav_read_file.h"

#include <algorithm>

#include "rexx/report.h"
#include "trac/check_trac.h"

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
    ReportError(fn, 103);
    return FileStatus::kHeaderNotRead;
  }
  if (!HasRiffWaveTags(header)) {
    ReportError(fn, 3);
    return FileStatus::kNotRiffWave;
  }
  // A negative position cannot be set: reading goes on right after the
  // header. A position past the end gives an empty read.
  if (request.offset && *request.offset >= 0) std::fseek(file, *request.offset, SEEK_SET);

  // Each trac must hold the whole data chunk, whatever the offset and limit.
  const uint32_t frames = FramesInData(header, request.stereo);
  const Run left = CheckTrac(request.left, TracCount(frames), fn);
  if (!left) return FileStatus::kTracRefused;
  Run right;
  if (request.stereo && !(right = CheckTrac(request.right, TracCount(frames), fn)))
    return FileStatus::kTracRefused;

  const FrameTargets targets{left.first, request.stereo ? right.first : nullptr};
  if (ReadFrames(file, Bits(header), std::min(frames, request.frame_limit), targets, request.mode) ==
      FramesOutcome::kBadResolution) {
    ReportError(fn, 16);
    return FileStatus::kBadResolution;
  }
  return FileStatus::kDone;
}

}  // namespace ondul::wav
