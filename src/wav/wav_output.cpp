#include "wav/wav_output.h"

#include "file/pipe_signal.h"
#include "rexx/readers.h"
#include "wav/wav_format.h"

namespace ondul::wav {

WavOutput::WavOutput(const Args& args) {
  const char* name = ReadFileName(args, 0);
  open_ = name != nullptr && out_.Open(name);
}

FileStatus WavOutput::Write(const WriteRequest& request, IntoTracs tracs) {
  const auto frames = static_cast<uint32_t>(request.frames);
  const WaveHeader header = MakePcm16Header(request.tracs.stereo ? 2 : 1, frames);
  // A write into a pipe whose reader has gone fails here, as a write.
  file::PipeSignalGuard guard;
  guard.Begin();
  // The rest of the data is not attempted after a failed write.
  const bool written = out_.Write(header.bytes.data(), kHeaderBytes) &&
                       WriteFrames(*this, {tracs.left, tracs.right}, frames) == DataStatus::kDone;
  const bool committed = written && out_.Commit();
  guard.End();
  return committed ? FileStatus::kDone : FileStatus::kNotClosed;
}

}  // namespace ondul::wav
