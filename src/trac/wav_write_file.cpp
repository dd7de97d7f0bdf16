/*
 * Writes the header and then the frames of a WAV file, leaving the stream open on each outcome for
 * the caller to close.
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
    ReportError(fn, ErrorCode::kHeaderNotWritten);
    return FileStatus::kHeaderNotWritten;
  }
  const FrameTargets tracs = CheckTracs(request.tracs, request.frames, fn);
  if (tracs.left == nullptr) return FileStatus::kTracRefused;
  // The result is true even after a failed write to the stream, so kDone does not mean that the
  // data arrived; FinishFileCall finds such a failure through ferror.
  if (!WriteFrames(file, tracs, frames)) {
    ReportError(fn, ErrorCode::kWorkMemoryNotAllocated);
    return FileStatus::kNoWorkMemory;
  }
  return FileStatus::kDone;
}

}  // namespace ondul::wav
