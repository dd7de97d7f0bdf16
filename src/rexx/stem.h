// REXX stems of numbers, reached element by element through the variable
// pool: element 0 holds the count, elements 1 to count the values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rexx/call.h"

namespace ondul {

// The name field holds the prepared stem name, the index digits and a zero.
inline constexpr std::size_t kStemNameField = 256;
// Values are fetched into a field of this many characters; a longer value
// is refused by the pool as truncated.
inline constexpr std::size_t kStemValueField = 256;
// The reading functions keep at most this many values.
inline constexpr int32_t kStemMaxValues = 256;

// Names one element of one stem. Prepared once from a stem name argument;
// only the index changes from element to element.
struct StemCursor {
  char name[kStemNameField] = {};
  char value[kStemValueField + 1] = {};  // + the zero the number conversion needs
  int32_t base_length = 0;               // characters of the stem name, its dot included
  int32_t index = 0;
  bool usable = false;  // false: the name cannot be a variable name here
};

// Prepares a cursor from a stem name: upper case (a to z only), then a dot
// appended unless the name already ends in one. A name that leaves no room
// in the name field for the digits of largest_index, or that holds a zero
// byte, is kept unusable: every request on it answers as the pool answers
// an invalid name, without asking the pool.
void PrepareStemCursor(const char* text, std::size_t length, int32_t largest_index,
                       StemCursor* cursor);

// Prepares a cursor, as above, for elements named by words (MIN, PEAK_DB)
// of at most longest_tail characters in place of index digits.
void PrepareNamedStemCursor(const char* text, std::size_t length, std::size_t longest_tail,
                            StemCursor* cursor);

// Writes the cursor's index after the stem name and gives the element
// name's length.
std::size_t NameStemElement(StemCursor* cursor);

// Fetches element cursor->index as a number (atof rules, nearest single).
// Returns 0, or the failing status: host::kPoolBadName after the ErrorCode
// 100 block (which names no function), kPoolNewVariable for an element
// without a value, kPoolTruncated for one longer than the value field.
unsigned ReadStem(StemCursor* cursor, float* value);

// The reading convention shared by the functions that take stems of
// numbers. Each reports its own failure for function_number and answers
// false; the caller then refuses the call.
//
// Element k of the stem: on a failed fetch, ErrorCode 20 and the line
// "       RexxVariablePool rc:%i" with the status.
bool ReadStemElement(StemCursor* cursor, int32_t k, unsigned function_number, float* value);

// Prepares the cursor from argument index (up to kStemMaxValues elements)
// and reads element 0 truncated toward zero: the count, not yet checked.
bool ReadStemCount(const Args& args, unsigned index, unsigned function_number, StemCursor* cursor,
                   int32_t* count);

// A count above kStemMaxValues, or negative: ErrorCode 22.
bool CheckStemCount(int32_t count, unsigned function_number);

// Elements 1 to count into values[0 .. count - 1], in order.
bool ReadStemValues(StemCursor* cursor, int32_t count, unsigned function_number, float* values);

// Sets element cursor->index to a "%f" text: the square root of value when
// position is above 0, value itself otherwise. Returns 0 when the element
// was set (a new variable included). When it was not (the name is not a
// valid variable name, the cursor is unusable, or the pool had no memory):
// the ErrorCode 100 block for function_number, the line
// "       RexxVariablePool rc:%i" with the request's flags, and those flags
// (non-zero) as the answer.
unsigned WriteStemElement(StemCursor* cursor, double value, double position,
                          unsigned function_number);

// Sets the element named by tail (upper case, at most the longest tail the
// cursor was prepared for) to the text; answers and reports as
// WriteStemElement.
unsigned WriteNamedStemElement(StemCursor* cursor, const char* tail, const char* text,
                               unsigned function_number);

// The refusal of a stem name that cannot be an element name here (too long
// for the name field, or with a zero byte inside), before anything is done,
// as the pool refuses an invalid name: the ErrorCode 100 block, the rc line
// giving 8, the answer "100" and a refusal.
unsigned RefuseUnusableStem(unsigned function_number, Result& result);

}  // namespace ondul
