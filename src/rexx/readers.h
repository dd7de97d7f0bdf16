// The shared rules by which argument strings are read.
#pragma once

#include <cstdint>

#include "rexx/call.h"
#include "rexx/report.h"

namespace ondul {

// scanf "%d": blanks skipped, optional sign, digits; what follows the digits
// is ignored. Fails only when the text holds characters but no number
// ("abc", "-"); an empty or blank text succeeds and leaves *out unchanged.
// Values beyond 32 bits saturate (they designate no trac either way).
bool ScanPointer(const char* text, int32_t* out);

// atoi: blanks skipped, optional sign, digits up to the first other
// character, 0 when there are none; as the atoi of the 32-bit platform these
// functions come from, a value beyond -2147483648..2147483647 is the nearer
// end of that range (so that the caller's own check refuses it), never its
// remainder modulo 2^32.
int32_t ReadWhole(const char* text);

// atof: the C library's conversion, 0 for a text without a number.
double ReadReal(const char* text);

// atof, then the nearest single-precision value, the form in which some
// functions keep their amplitudes and frequencies and in which stem values
// arrive. Beyond the single range it rounds to infinity, as the FPU does.
float ReadSingle(const char* text);

// The strict count of WavAllocTrac: one to nine decimal digits and nothing
// else. A leading "-" is recognised and refused: a trac of a negative size
// is never what a script meant. Returns false when the text is no count.
bool ParseCount(const char* text, int32_t* value);

// Case-sensitive prefix match over the keyword's length.
bool MatchesKeyword(const char* text, const char* keyword);

// Inclusive range test that refuses NaN ("nan" is a text atof accepts).
inline bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

// A file name is used in full: the argument's own characters, up to their
// terminating zero. A name with a zero byte inside cannot be passed to the
// file system as it is: null.
const char* ReadFileName(const Args& args, unsigned index);

// The argument readers below report their own refusal for function_number
// and answer false; the caller then refuses the call at once.

// Reads argument index as a SamplePointer into *out (0 when empty or left
// out); ErrorCode 4 when it holds no number.
bool ReadPointerArg(const Args& args, unsigned index, unsigned function_number, int32_t* out);

// Reads argument index as a run length (atoi rules). A length of 0 (also a
// text without digits) or a negative one is refused with code, before any
// sample is touched.
bool ReadLengthArg(const Args& args, unsigned index, unsigned function_number, ErrorCode code,
                   int32_t* out);

// The pointer (argument 0) and run length (argument 1) that most functions
// begin with; a length of 0 or below is refused with ErrorCode 8.
bool ReadPointerAndLength(const Args& args, unsigned function_number, int32_t* pointer, int32_t* n);

// The closed range a real argument must lie in, and the ErrorCode that
// refuses a value outside it (NaN included).
struct RealRange {
  double lo;
  double hi;
  ErrorCode code;
};

// Ranges that several functions share.
inline constexpr RealRange kUnitAmplitude{0.0, 1.0, ErrorCode::kInvalidAmplitudeUnit};
inline constexpr RealRange kGainNine{-9.0, 9.0, ErrorCode::kInvalidAmplitudeNine};
inline constexpr RealRange kFullScaleFraction{-1.0, 1.0, ErrorCode::kInvalidValue};

// Reads argument index as a real (atof rules) into *out and checks it
// against range. The float form keeps the value in single precision
// (ReadSingle) and checks the rounded value, as the functions that work in
// single precision have always compared it.
bool ReadRealArg(const Args& args, unsigned index, unsigned function_number, const RealRange& range,
                 double* out);
bool ReadRealArg(const Args& args, unsigned index, unsigned function_number, const RealRange& range,
                 float* out);

}  // namespace ondul
