// The WAV file a call reads, from its name to its close: what the reading
// functions do between their argument checks and their answer (a write's
// file is a WavOutput). Nothing here prints; every step answers a status for
// the function to report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "rexx/call.h"
#include "rexx/report.h"
#include "wav/wav_data.h"
#include "wav/wav_format.h"

namespace ondul::wav {

// How a step on the file ended. Each failure is the ErrorCode that the
// function reports and answers as its result, the call being accepted.
enum class FileStatus : unsigned {
  kDone = 0,
  kNotRiffWave = Number(ErrorCode::kNoRiffWave),
  kBadResolution = Number(ErrorCode::kInvalidResolution),
  kNotOpened = Number(ErrorCode::kFileNotOpened),
  // Also any failed write of a written file, its header's included.
  kNotClosed = Number(ErrorCode::kFileNotClosed),
  // A short header, or any failed read.
  kNotRead = Number(ErrorCode::kHeaderNotRead),
};

// The SamplePointers of one call: the left (or only) trac, and for stereo
// the right one.
struct TracPointers {
  bool stereo = false;
  int32_t left = 0;
  int32_t right = 0;
};

// Reads arguments 1 and, for stereo, 2 as SamplePointers; false after
// ErrorCode 4 was reported.
bool ReadTracPointers(const Args& args, unsigned function_number, TracPointers* tracs);

// Checks the left trac, then a stereo call's right trac, for count samples
// each (a count beyond 32 bits as INT32_MAX, which no trac holds). Null
// samples when a check refused; CheckTrac has reported it.
IntoTracs CheckTracs(const TracPointers& tracs, uint32_t count, unsigned function_number);

struct ReadRequest {
  TracPointers tracs;
  Mode mode = Mode::kOverwrite;
  std::optional<int32_t> offset;  // byte position from the start of the file
  uint32_t frame_limit = 0;       // the most frames to read
};

struct WriteRequest {
  TracPointers tracs;
  int32_t frames = 0;  // at least 1
};

// The open file of a call, closed when it goes out of scope.
class WavFile {
 public:
  // Opens the file that argument 0 names for reading. A name with a zero
  // byte inside, a directory and a failed open all leave it closed.
  explicit WavFile(const Args& args);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  bool is_open() const { return file_ != nullptr; }
  std::FILE* stream() const { return file_; }

  // Reads the header from the start of the file: kNotRead when it cannot be
  // read whole.
  FileStatus ReadHeader(WaveHeader* header);

  // For a read: checks the tags and moves to the offset. A negative offset
  // cannot be set: reading goes on right after the header; one past the end
  // gives an empty read.
  FileStatus StartData(const WaveHeader& header, const ReadRequest& request);

  // The data of a read into tracs checked for FramesInData frames; the
  // samples a mix stored wrapped are added to wrapped.
  FileStatus ReadData(const WaveHeader& header, const ReadRequest& request, IntoTracs tracs,
                      int64_t& wrapped);

  // Closes the file and gives the call's status: the status so far, or, when
  // the work was done, kNotClosed if the close fails.
  FileStatus Close(FileStatus so_far);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace ondul::wav
