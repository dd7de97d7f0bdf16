/*
 * Opens a WAV file for reading and takes it through header, positioning, data and close, answering
 * a FileStatus at each step. The steps share one stream and its position: ReadHeader advances it,
 * StartData may move it, and ReadData goes on from there. They use file_ without a null test, so
 * is_open must hold first, and no step may follow Close.
 */
#include "wav/wav_file.h"

#include <sys/stat.h>

#include <algorithm>

#include "rexx/readers.h"
#include "frame/check_trac.h"

namespace ondul::wav {
namespace {

bool IsDirectory(std::FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool ReadTracPointers(const Args& args, unsigned function_number, TracPointers* tracs) {
  return ReadPointerArg(args, 1, function_number, &tracs->left) &&
         (!tracs->stereo || ReadPointerArg(args, 2, function_number, &tracs->right));
}

IntoTracs CheckTracs(const TracPointers& tracs, uint32_t count, unsigned function_number) {
  // Clamped before the cast, since a count of 3000000000 would otherwise turn negative.
  const auto n = static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX));
  const Run left = CheckTrac(tracs.left, n, function_number);
  if (!left) return {};
  if (!tracs.stereo) return {left.first, nullptr};
  const Run right = CheckTrac(tracs.right, n, function_number);
  // Drops the left trac too, so testing left alone reveals a refusal.
  if (!right) return {};
  return {left.first, right.first};
}

WavFile::WavFile(const Args& args) {
  const char* name = ReadFileName(args, 0);
  if (name == nullptr) return;
  file_ = std::fopen(name, "rb");
  // On POSIX systems fopen may open a directory for reading, with only the later reads failing.
  if (file_ != nullptr && IsDirectory(file_)) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

WavFile::~WavFile() {
  if (file_ != nullptr) std::fclose(file_);
}

FileStatus WavFile::ReadHeader(WaveHeader* header) {
  return wav::ReadHeader(file_, header) ? FileStatus::kDone : FileStatus::kNotRead;
}

FileStatus WavFile::StartData(const WaveHeader& header, const ReadRequest& request) {
  if (!HasRiffWaveTags(header)) return FileStatus::kNotRiffWave;
  if (request.offset && *request.offset >= 0) std::fseek(file_, *request.offset, SEEK_SET);
  return FileStatus::kDone;
}

FileStatus WavFile::ReadData(const WaveHeader& header, const ReadRequest& request, IntoTracs tracs,
                             int64_t& wrapped) {
  const uint32_t frames = std::min(FramesInData(header, request.tracs.stereo), request.frame_limit);
  switch (ReadFrames(file_, Bits(header), frames, tracs, request.mode, wrapped)) {
    case DataStatus::kDone: return FileStatus::kDone;
    case DataStatus::kBadResolution: return FileStatus::kBadResolution;
    case DataStatus::kStreamFailed: break;
  }
  return FileStatus::kNotRead;
}

FileStatus WavFile::Close(FileStatus so_far) {
  const bool close_failed = std::fclose(file_) != 0;
  // fclose ends the stream even when it fails; without the null the destructor would close it
  // again.
  file_ = nullptr;
  return so_far == FileStatus::kDone && close_failed ? FileStatus::kNotClosed : so_far;
}

}  // namespace ondul::wav
