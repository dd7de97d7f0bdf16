/*
 * Turns argument strings into numbers, counts and file names, and refuses the ones a function must
 * not work with. The plain conversions at the top print nothing; the readers that take a
 * function_number build on them, print the error block through ReportError and answer false. Those
 * readers store the value before they check it, so after a refusal the output may hold the refused
 * value.
 */
#include "rexx/readers.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "rexx/report.h"

namespace ondul {

bool ScanPointer(const char* text, int32_t* out) {
  const char* s = text;
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  if (*s == '\0') return true;  // end of input: no mismatch, value untouched
  bool negative = false;
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  int64_t magnitude = 0;
  // Digits stop being added once magnitude passes 2^32, though the loop still consumes them, so no
  // length of text overflows int64_t. Such a value is already beyond both ends of int32_t and the
  // clamp below gives the same answer: "4294967297" becomes 2147483647.
  for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
    if (magnitude <= INT64_C(1) << 32) magnitude = magnitude * 10 + (*s - '0');
  int64_t v = negative ? -magnitude : magnitude;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *out = static_cast<int32_t>(v);
  return true;
}

int32_t ReadWhole(const char* text) {
  // strtol saturates at the ends of long; a 32-bit long ends at those of
  // int32_t, and so does the value here (a cast would wrap it modulo 2^32).
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

double ReadReal(const char* text) { return std::strtod(text, nullptr); }

float ReadSingle(const char* text) {
  const double v = ReadReal(text);
  // From half an ulp above the largest single on, round to nearest gives
  // infinity; the cast alone would be undefined there.
  if (std::fabs(v) >= 0x1.ffffffp127) return static_cast<float>(std::copysign(HUGE_VAL, v));
  return static_cast<float>(v);
}

bool ParseCount(const char* text, int32_t* value) {
  const bool negative = (*text == '-');
  const char* digits = negative ? text + 1 : text;
  int32_t v = 0;
  int k = 0;
  for (; digits[k] != '\0'; ++k) {
    // The test for k == 9 comes before a tenth digit is added, so v stays at or below 999999999
    // and cannot overflow.
    if (k == 9 || digits[k] < '0' || digits[k] > '9') return false;
    v = v * 10 + (digits[k] - '0');
  }
  // An empty text and a lone "-" arrive with k == 0, "-5" with k == 1 and negative set. *value is
  // untouched on each refusal.
  if (k == 0 || negative) return false;
  *value = v;
  return true;
}

bool MatchesKeyword(const char* text, const char* keyword) {
  // The text may run on after the keyword: "PEAKS" matches "PEAK", but "PEA" does not, as its
  // terminating zero differs from the "K".
  return std::strncmp(text, keyword, std::strlen(keyword)) == 0;
}

const char* ReadFileName(const Args& args, unsigned index) {
  const char* text = args.text(index);
  // strlen stops at the first zero byte, so a length that differs from the argument's own means a
  // zero inside the name. An argument left out skips the test.
  if (args.given(index) && args.length(index) != std::strlen(text)) return nullptr;
  return text;
}

// *out is cleared first because ScanPointer succeeds on a blank text without writing to it.
bool ReadPointerArg(const Args& args, unsigned index, unsigned function_number, int32_t* out) {
  *out = 0;
  if (ScanPointer(args.text(index), out)) return true;
  ReportError(function_number, ErrorCode::kInvalidPointer);
  return false;
}

bool ReadLengthArg(const Args& args, unsigned index, unsigned function_number, ErrorCode code,
                   int32_t* out) {
  *out = ReadWhole(args.text(index));
  if (*out > 0) return true;
  ReportError(function_number, code);
  return false;
}

bool ReadPointerAndLength(const Args& args, unsigned function_number, int32_t* pointer,
                          int32_t* n) {
  // The pointer is read first and a failure there ends the expression, so a call with two bad
  // arguments prints one block and leaves *n unwritten.
  return ReadPointerArg(args, 0, function_number, pointer) &&
         ReadLengthArg(args, 1, function_number, ErrorCode::kInvalidSampleCount, n);
}

namespace {

template <class Real>
bool ReadRealInRange(const Args& args, unsigned index, unsigned function_number,
                     const RealRange& range, Real* out) {
  // The float form is rounded before the range test: "1.00000001" becomes 1.0 and passes a limit
  // of 1.0, while the double form refuses it.
  if constexpr (std::is_same_v<Real, float>)
    *out = ReadSingle(args.text(index));
  else
    *out = ReadReal(args.text(index));
  if (InRange(*out, range.lo, range.hi)) return true;
  ReportError(function_number, range.code);
  return false;
}

}  // namespace

bool ReadRealArg(const Args& args, unsigned index, unsigned function_number, const RealRange& range,
                 double* out) {
  return ReadRealInRange(args, index, function_number, range, out);
}

bool ReadRealArg(const Args& args, unsigned index, unsigned function_number, const RealRange& range,
                 float* out) {
  return ReadRealInRange(args, index, function_number, range, out);
}

}  // namespace ondul
