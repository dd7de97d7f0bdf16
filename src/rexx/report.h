// Error blocks and usage texts, printed on standard output.
#pragma once

#include "core/error_code.h"

namespace ondul {

// The FunctionNumber that is no function's own, whose block prints the
// fallback name text: a stem fetch reports with it, as it has no caller, and
// so does every report of work memory that could not be had.
inline constexpr unsigned kNoFunction = 0;

// Prints "Ondul: function Wav<name>.\n", seven blanks and the message of
// code; for kInvalidParameter the function's usage lines follow.
void ReportError(unsigned function_number, ErrorCode code);
void PrintUsage(unsigned function_number);

// The texts themselves, for callers and tests that need them apart.
const char* FunctionNameText(unsigned function_number);
const char* ErrorMessageText(ErrorCode code);

// Whether the library printed on standard output (an error block, the
// banner or the drop line) since the last ask, on this thread; asking
// clears it. The host layer flushes the stream at the end of a call that
// printed, so that a block reaches a log before the interpreter's own
// report of the refusal, whatever the stream's buffering.
bool TakePrintedFlag();
void NotePrinted();

// ReportError(function_number, code) and the refusal code 40, for the common
// "report and refuse" exit of a function.
unsigned Refuse(unsigned function_number, ErrorCode code);

}  // namespace ondul
