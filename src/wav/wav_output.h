// The WAV file a write makes: the header and the data of a call's frames,
// in a file that takes the target's place only once all of it was written
// and flushed (file::OutputFile). A call refused after the file was opened
// (a trac that fails its check) leaves the target as it was.
#pragma once

#include "file/output_file.h"
#include "rexx/call.h"
#include "wav/wav_data.h"
#include "wav/wav_file.h"

namespace ondul::wav {

class WavOutput : ByteSink {
 public:
  // Opens the file that argument 0 names for writing; nothing of an
  // existing file changes yet. A name with a zero byte inside, a directory,
  // a missing folder and a failed open all leave it closed.
  explicit WavOutput(const Args& args);

  bool is_open() const { return open_; }

  // Writes the 16-bit 44100 Hz header of request.frames frames and the data
  // from tracs checked for that many samples, then puts the file in the
  // target's place: kDone, or kNotClosed when a write (the header's
  // included), the flush, the close or the renaming failed; the target is
  // then as it was (a FIFO or a device has what was written before).
  FileStatus Write(const WriteRequest& request, IntoTracs tracs);

 private:
  bool Write(const void* from, std::size_t bytes) override { return out_.Write(from, bytes); }
  file::OutputFile out_;
  bool open_ = false;
};

}  // namespace ondul::wav
