#include "trac/wav_write_file.h"

#include "rexx/report.h"
#include "trac/check_trac.h"
#include "trac/wav_writer.h"
#include "trac/wave_header.h"

namespace ondul::wav {

FileStatus WriteWavFile(std::FILE* file, const WriteRequest& request) {
  const unsigned fn = request.function_number;
  const auto frames = static_cast<uint32_t>(request.frames);
  const WaveHeader header = MakePcm16Header(request.stereo ? 2 : 1, frames);
  if (std::fwrite(header.bytes.data(), 1, kHeaderBytes, file) != kHeaderBytes) {
    ReportError(fn, 104);
    return FileStatus::kHeaderNotWritten;
  }
  const Run left = CheckTrac(request.left, request.frames, fn);
  if (!left) return FileStatus::kTracRefused;
  Run right;
  if (request.stereo && !(right = CheckTrac(request.right, request.frames, fn)))
    return FileStatus::kTracRefused;
  WriteFrames(file, left.first, request.stereo ? right.first : nullptr, frames);
  return FileStatus::kDone;
}

}  // namespace ondul::wav
