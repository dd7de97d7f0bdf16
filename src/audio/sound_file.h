// The files of the sound-file functions, opened with libsndfile over the
// library's own descriptors: libsndfile reads and writes a regular file
// through its virtual I/O (every read and write is the library's own, so
// that each failure is seen and kept, whatever the format and its decoder
// make of it); a pipe, a FIFO or a terminal, which libsndfile handles in a
// way of its own, it reads and writes on the descriptor itself.
#pragma once

#include <cstdint>

#include "audio/reason.h"
#include "core/error_code.h"
#include "file/input_file.h"
#include "file/output_file.h"
#include "file/pipe_signal.h"

struct sf_private_tag;  // libsndfile's SNDFILE
struct SF_INFO;

namespace ondul::audio {

inline constexpr unsigned kOpenFailed = Number(ErrorCode::kAudioNotOpened);

// A sound file that a call reads, closed with it.
class SourceFile {
 public:
  SourceFile() = default;
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Opens the named file ("-": standard input) and libsndfile's reading of
  // it, which fills *info: 0; kOpenFailed with the system's reason (no such
  // file, a directory) or libsndfile's (not a sound file that it reads); or
  // kReadFailed (ErrorCode 121) with the system's reason when a read
  // failed on the way.
  unsigned Open(const char* name, SF_INFO* info, Reason* reason);
  sf_private_tag* get() const { return sndfile_; }

  // kReadFailed with the system's reason once a read has failed (after
  // which libsndfile was given no more data); 0 otherwise.
  unsigned ReadStatus(Reason* reason) const;

  // The file's size in bytes; -1 for one that has none (a pipe).
  int64_t Size() const { return in_.Size(); }

 private:
  file::InputFile in_;
  sf_private_tag* sndfile_ = nullptr;
};

// A sound file that a call writes whole, or not at all (file::OutputFile):
// what an export leaves is the complete new file, or the target as it was.
// SIGPIPE is held back while it is written, so that a pipe whose reader has
// gone is a failed write.
class TargetFile {
 public:
  TargetFile() = default;
  // Abandons a file that was not closed.
  ~TargetFile();
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;

  // Opens the file for the name ("-": standard output) and libsndfile's
  // writing of it in the format of *info: 0; kOpenFailed with the reason
  // (the system's, or libsndfile's); or kWriteFailed (ErrorCode 122) with
  // the system's reason when a write of the header failed.
  unsigned Open(const char* name, SF_INFO* info, Reason* reason);
  sf_private_tag* get() const { return sndfile_; }

  // Ends libsndfile's writing (where the coded formats write their last
  // blocks and the header is written again) and, when status is 0 and every
  // write succeeded, puts the file in the target's place. Answers the call's
  // status: kWriteFailed with the system's reason when any write, the
  // flush, the close or the renaming failed (the first failure is told);
  // else status (the file is then abandoned unless it is 0); or kWriteFailed
  // with libsndfile's reason when its closing failed.
  unsigned Close(unsigned status, Reason* reason);

 private:
  file::OutputFile out_;
  file::PipeSignalGuard guard_;
  sf_private_tag* sndfile_ = nullptr;
};

}  // namespace ondul::audio
