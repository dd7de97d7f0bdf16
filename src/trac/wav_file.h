// What the WAV file functions share: opening the named file, and turning
// the outcome of the work on it into the call's answer.
#pragma once

#include <cstdio>

#include "rexx/call.h"
#include "rexx/report.h"
#include "trac/wav_tracs.h"

namespace ondul::wav {

// The outcome of the work on an open file. All but kTracRefused are the
// status numbers the call answers; each failure was reported where it was
// found.
enum class FileStatus : unsigned {
  kDone = 0,
  kNotRiffWave = Number(ErrorCode::kNoRiffWave),
  kBadResolution = Number(ErrorCode::kInvalidResolution),
  kHeaderNotRead = Number(ErrorCode::kHeaderNotRead),
  kHeaderNotWritten = Number(ErrorCode::kHeaderNotWritten),
  kTracRefused = kRefused,  // the call is refused and answers nothing
  kNoWorkMemory = kRefused,  // refused as well, after ErrorCode 107
};

// Reads arguments 1 and, for stereo, 2 as SamplePointers; false after
// ErrorCode 4 was reported.
bool ReadTracPointers(const Args& args, unsigned function_number, TracPointers* tracs);

// Opens the file named by argument 0 in the given mode ("rb" or "wb"). A
// name with a zero byte inside, a directory and a failed open are all
// "error open file": ErrorCode 101 is reported and null returned.
std::FILE* OpenNamedFile(const Args& args, const char* mode, unsigned function_number);

// Closes the file and answers the call. A refusal answers nothing. A close
// that fails after completed work answers 102 (ErrorCode 102 reported); for a
// written file, so does any write that failed before it, since the close is
// where the stream's data is finally written out.
unsigned FinishFileCall(std::FILE* file, FileStatus status, bool written, unsigned function_number,
                        Result& result);

// Formats a status number as the result of an accepted call.
unsigned AnswerStatus(Result& result, unsigned status);

}  // namespace ondul::wav
