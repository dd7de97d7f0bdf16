// The table of the exported functions, in registration order: the 32 of the
// family, then the three sound-file functions.
#pragma once

#include "rexx/call.h"

namespace ondul {

inline constexpr unsigned kFunctionCount = 35;

struct FunctionEntry {
  const char* name;
  Function impl;  // null while the function is not part of the build
};

const FunctionEntry& FunctionAt(unsigned index);

// Runs the function at index for one call; a function that is not built
// refuses the call.
unsigned Dispatch(unsigned index, const Args& args, Result& result);

}  // namespace ondul
