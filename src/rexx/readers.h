// The shared rules by which argument strings are read.
#pragma once

#include <cstdint>
#include <string>

#include "rexx/call.h"

namespace ondul {

// scanf "%d": blanks skipped, optional sign, digits; what follows the digits
// is ignored. Fails only when the text holds characters but no number
// ("abc", "-"); an empty or blank text succeeds and leaves *out unchanged.
// Values beyond 32 bits saturate (they designate no trac either way).
bool ScanPointer(const char* text, int32_t* out);

// atoi: blanks skipped, optional sign, digits up to the first other
// character, 0 when there are none; as the C library's atoi on this platform.
int32_t ReadWhole(const char* text);

// atof: the C library's conversion, 0 for a text without a number.
double ReadReal(const char* text);

// atof, then the nearest single-precision value, the form in which some
// functions keep their amplitudes and frequencies and in which stem values
// arrive. Beyond the single range it rounds to infinity, as the FPU does.
float ReadSingle(const char* text);

// Case-sensitive prefix match over the keyword's length.
bool MatchesKeyword(const char* text, const char* keyword);

// Inclusive range test that refuses NaN ("nan" is a text atof accepts).
inline bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

// A file name is used in full. A name with a zero byte inside cannot be
// passed to the file system as it is: false.
bool ReadFileName(const Args& args, unsigned index, std::string* out);

// Reads argument index as a SamplePointer into *out (0 when empty or left
// out); on failure reports ErrorCode 4 for function_number and returns false.
bool ReadPointerArg(const Args& args, unsigned index, unsigned function_number, int32_t* out);

// Reads argument index as a run length (atoi rules). A length of 0 (also a
// text without digits) or a negative one is refused: code is reported for
// function_number and false returned, before any sample is touched.
bool ReadLengthArg(const Args& args, unsigned index, unsigned function_number, unsigned code,
                   int32_t* out);

}  // namespace ondul
