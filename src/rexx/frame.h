// Pieces of the calling frame that many functions share.
#pragma once

#include <cstdint>

#include "rexx/call.h"

namespace ondul {

// The pointer (argument 0) and run length (argument 1) that most functions
// begin with; a length of 0 or below is refused with ErrorCode 8.
bool ReadPointerAndLength(const Args& args, unsigned function_number, int32_t* pointer,
                          int32_t* n);

// Reads argument index as a real number (atof rules) into *out; a value
// outside [lo, hi], or NaN, reports code for function_number and gives false.
bool ReadRealArg(const Args& args, unsigned index, unsigned function_number, double lo, double hi,
                 unsigned code, double* out);

// The answer of every editing and processing function: "0", with "%i".
inline unsigned AnswerZero(Result& result) {
  result.format("%i", 0);
  return kAccepted;
}

}  // namespace ondul
