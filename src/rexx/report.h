// Error blocks and usage texts, printed on standard output.
#pragma once

#include "core/error_code.h"

namespace ondul {

// FunctionNumbers that are not a function's own.
inline constexpr unsigned kNoFunction = 0;  // a stem fetch, which has no caller

// Prints "Ondul: function Wav<name>.\n", seven blanks and the message of
// code; for kInvalidParameter the function's usage lines follow.
void ReportError(unsigned function_number, ErrorCode code);
void PrintUsage(unsigned function_number);

// The texts themselves, for callers and tests that need them apart.
const char* FunctionNameText(unsigned function_number);
const char* ErrorMessageText(ErrorCode code);

// ReportError(function_number, code) and the refusal code 40, for the common
// "report and refuse" exit of a function.
unsigned Refuse(unsigned function_number, ErrorCode code);

}  // namespace ondul
