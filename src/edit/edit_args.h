// Argument readings shared by the generator functions.
#pragma once

#include "rexx/call.h"

namespace ondul::edit {

// The amplitude of the generators: 0 to 1, refused with ErrorCode 14.
bool ReadAmplitudeArg(const Args& args, unsigned index, unsigned function_number, double* out);

}  // namespace ondul::edit
