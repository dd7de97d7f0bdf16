/*
 * Opens the file a call names and turns the outcome of the work on it into the call's answer.
 * FinishFileCall takes over an open stream and closes it whatever the status says. AnswerStatus
 * puts the number into the result text.
 */
#include "trac/wav_file.h"

#include <sys/stat.h>

#include "rexx/readers.h"
#include "rexx/report.h"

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

std::FILE* OpenNamedFile(const Args& args, const char* mode, unsigned function_number) {
  const char* name = ReadFileName(args, 0);
  std::FILE* file = name != nullptr ? std::fopen(name, mode) : nullptr;
  // On some platforms fopen succeeds on a directory in read mode, so the open stream itself is
  // examined.
  if (file != nullptr && IsDirectory(file)) {
    std::fclose(file);
    file = nullptr;
  }
  if (file == nullptr) ReportError(function_number, ErrorCode::kFileNotOpened);
  return file;
}

unsigned FinishFileCall(std::FILE* file, FileStatus status, bool written, unsigned function_number,
                        Result& result) {
  // kNoWorkMemory has the same value, so it takes this branch too.
  if (status == FileStatus::kTracRefused) {
    std::fclose(file);
    return kRefused;
  }
  // The error flag has to be read before fclose, after which the stream may not be used. A failed
  // close replaces kDone only; an earlier failure keeps its own status.
  const bool write_failed = written && std::ferror(file) != 0;
  const bool close_failed = std::fclose(file) != 0 || write_failed;
  if (status == FileStatus::kDone && close_failed) {
    ReportError(function_number, ErrorCode::kFileNotClosed);
    return AnswerStatus(result, Number(ErrorCode::kFileNotClosed));
  }
  return AnswerStatus(result, static_cast<unsigned>(status));
}

unsigned AnswerStatus(Result& result, unsigned status) {
  result.format("%i", status);
  return kAccepted;
}

}  // namespace ondul::wav
