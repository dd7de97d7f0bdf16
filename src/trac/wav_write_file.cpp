/*
 * Writes header and frames in stream order without seeking back, since the header's sizes follow
 * from the requested frame count.
 */
#include "trac/wav_write_file.h"

#include "rexx/report.h"
#include "trac/wav_writer.h"
#include "trac/wave_header.h"

namespace ondul::wav {

FileStatus WriteWavFile(std::FILE* file, const WriteRequest& request) {
  const unsigned fn = request.function_number;
  const auto frames = static_cast<uint32_t>(request.frames);
  const WaveHeader header = MakePcm16Header(request.tracs.stereo ? 2 : 1, frames);
  if (std::fwrite(header.bytes.data(), 1, kHeaderBytes, file) != kHeaderBytes) {
    ReportError(fn, 104);
    return FileStatus::kHeaderNotWritten;
  }
  const FrameTargets tracs = CheckTracs(request.tracs, request.frames, fn);
  if (tracs.left == nullptr) return FileStatus::kTracRefused;
  // A write that fails in here still leads to kDone; FinishFileCall finds it in the stream's error
  // state and answers 102.
  WriteFrames(file, tracs, frames);
  return FileStatus::kDone;
}

}  // namespace ondul::wav
