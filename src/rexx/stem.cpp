/*
 * Reads and writes REXX stem elements by composing each name in a StemCursor and handing it to the
 * host's variable pool. A cursor must be prepared first; from then on the stem name stays in place
 * and only the characters from base_length on are rewritten. ReadStemCount gives an unchecked
 * count, so CheckStemCount has to pass before ReadStemValues fills the caller's array. An unusable
 * cursor does not reach the pool: kPoolBadName stands in for the pool's answer.
 */
#include "rexx/stem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "rexx/host.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "core/sample.h"

namespace ondul {
namespace {

// The length comes from snprintf's return value: 256 gives 3, 32768 gives 5. Sixteen characters
// hold any int32_t with its sign and zero.
std::size_t DecimalDigits(int32_t v) {
  char digits[16];
  return static_cast<std::size_t>(std::snprintf(digits, sizeof digits, "%d", v));
}

// The stem name of the cursor, with room after it for tail characters.
void PrepareCursor(const char* text, std::size_t length, std::size_t tail, StemCursor* cursor) {
  *cursor = StemCursor{};
  // The length test keeps an empty name from reading text[-1].
  const bool ends_in_dot = length > 0 && text[length - 1] == '.';
  // "abc" and "abc." both give a base of 4. The strict comparison below keeps one place for the
  // terminating zero: with a tail of 3, a base of 252 fits and 253 does not.
  const std::size_t base = length + (ends_in_dot ? 0 : 1);
  // A zero inside would cut the element name short and reach another variable.
  cursor->usable = base + tail < kStemNameField && std::memchr(text, '\0', length) == nullptr;
  // An unusable cursor keeps base_length 0 and an empty name, so usable must be checked before a
  // name is composed.
  if (!cursor->usable) return;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    cursor->name[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (!ends_in_dot) cursor->name[length] = '.';
  cursor->base_length = static_cast<int32_t>(base);
}

// Sets the element the cursor's name field names (name_length characters)
// to the text, with the report of a refusal.
unsigned SetElement(const StemCursor* cursor, std::size_t name_length, const char* text,
                    std::size_t text_length, unsigned function_number) {
  host::PoolAnswer answer;
  if (!cursor->usable)
    answer.rc = answer.flags = host::kPoolBadName;
  else
    answer = host::SetVariable(cursor->name, name_length, text, text_length);
  // Any other answer than 0 (an invalid name, or the interpreter out of
  // memory) left the element unset.
  if (answer.rc == 0) return 0;
  ReportError(function_number, ErrorCode::kVariablePool);
  // When the flags are 0, rc takes their place, so the answer is non-zero whenever the element was
  // not set; callers take 0 as success.
  const unsigned flags = answer.flags != 0 ? answer.flags : answer.rc;
  std::printf("       RexxVariablePool rc:%i\n", static_cast<int>(flags));
  return flags;
}

}  // namespace

void PrepareStemCursor(const char* text, std::size_t length, int32_t largest_index,
                       StemCursor* cursor) {
  // Room for the digits of the largest index is room for every smaller one down to 0.
  PrepareCursor(text, length, DecimalDigits(largest_index), cursor);
}

void PrepareNamedStemCursor(const char* text, std::size_t length, std::size_t longest_tail,
                            StemCursor* cursor) {
  PrepareCursor(text, length, longest_tail, cursor);
}

// Needs a usable cursor. The new digits and their zero overwrite the old tail, so nothing of a
// longer index remains: after "X.10", index 2 gives "X.2".
std::size_t NameStemElement(StemCursor* cursor) {
  char* tail = cursor->name + cursor->base_length;
  std::snprintf(tail, kStemNameField - static_cast<std::size_t>(cursor->base_length), "%d",
                cursor->index);
  return std::strlen(cursor->name);
}

unsigned ReadStem(StemCursor* cursor, float* value) {
  host::PoolAnswer answer;
  if (!cursor->usable) {
    answer.rc = answer.flags = host::kPoolBadName;
  } else {
    const std::size_t name_length = NameStemElement(cursor);
    answer = host::FetchVariable(cursor->name, name_length, cursor->value, kStemValueField);
  }
  // Only a bad name is reported here; other failing flags go back silently and the caller reports
  // them.
  if (answer.rc == host::kPoolBadName) {
    ReportError(kNoFunction, ErrorCode::kVariablePool);
    return answer.flags;
  }
  if (answer.flags != 0) return answer.flags;
  // The number conversion needs a terminating zero. The field has one character more than the pool
  // is offered, so a value that fills all 256 still has room for it.
  cursor->value[answer.length] = '\0';
  *value = ReadSingle(cursor->value);
  return 0;
}

bool ReadStemElement(StemCursor* cursor, int32_t k, unsigned function_number, float* value) {
  cursor->index = k;
  const unsigned status = ReadStem(cursor, value);
  if (status == 0) return true;
  // After a bad name this is the second block, following the one ReadStem printed under
  // kNoFunction.
  ReportError(function_number, ErrorCode::kStemNotRead);
  std::printf("       RexxVariablePool rc:%i\n", static_cast<int>(status));
  return false;
}

bool ReadStemCount(const Args& args, unsigned index, unsigned function_number, StemCursor* cursor,
                   int32_t* count) {
  PrepareStemCursor(args.text(index), args.length(index), kStemMaxValues, cursor);
  float element0 = 0;
  if (!ReadStemElement(cursor, 0, function_number, &element0)) return false;
  *count = TruncToInt32(element0);
  // The cursor stays prepared, so ReadStemValues can go on with it directly.
  return true;
}

bool CheckStemCount(int32_t count, unsigned function_number) {
  // One unsigned comparison covers both ends: -1 turns into 4294967295 and is refused like 257. A
  // count of 0 passes, and ReadStemValues then fetches nothing.
  if (static_cast<uint32_t>(count) <= static_cast<uint32_t>(kStemMaxValues)) return true;
  ReportError(function_number, ErrorCode::kStemTooLarge);
  return false;
}

bool ReadStemValues(StemCursor* cursor, int32_t count, unsigned function_number, float* values) {
  // Elements count from 1 and the array from 0. The first failure ends the loop, with the values
  // before it already stored.
  for (int32_t k = 1; k <= count; ++k)
    if (!ReadStemElement(cursor, k, function_number, &values[k - 1])) return false;
  return true;
}

unsigned WriteStemElement(StemCursor* cursor, double value, double position,
                          unsigned function_number) {
  // "%f" of any finite double fits, digits of the largest included.
  char text[512];
  // A value of 9 is written as "3.000000" when position is above 0 and as "9.000000" when it is 0.
  const int length =
      std::snprintf(text, sizeof text, "%f", position > 0 ? std::sqrt(value) : value);
  // snprintf answers a negative number on failure, taken here as an empty text; otherwise the
  // length is capped at the 511 characters the buffer can hold.
  const std::size_t text_length =
      length < 0 ? 0 : std::min(static_cast<std::size_t>(length), sizeof text - 1);
  // No name is composed on an unusable cursor; SetElement then refuses without using the length.
  const std::size_t name_length = cursor->usable ? NameStemElement(cursor) : 0;
  return SetElement(cursor, name_length, text, text_length, function_number);
}

unsigned WriteNamedStemElement(StemCursor* cursor, const char* tail, const char* text,
                               unsigned function_number) {
  std::size_t name_length = 0;
  if (cursor->usable) {
    char* end = cursor->name + cursor->base_length;
    std::snprintf(end, kStemNameField - static_cast<std::size_t>(cursor->base_length), "%s", tail);
    name_length = std::strlen(cursor->name);
  }
  return SetElement(cursor, name_length, text, std::strlen(text), function_number);
}

// Prints what SetElement prints for an unusable cursor, but also fills result, which SetElement
// leaves to its caller.
unsigned RefuseUnusableStem(unsigned function_number, Result& result) {
  ReportError(function_number, ErrorCode::kVariablePool);
  std::printf("       RexxVariablePool rc:%i\n", static_cast<int>(host::kPoolBadName));
  result.format("%i", static_cast<int>(ErrorCode::kVariablePool));
  return kRefused;
}

}  // namespace ondul
