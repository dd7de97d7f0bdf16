/*
 * Accumulates decimal digits and writes the value only once the whole text has been accepted.
 */
#include "trac/parse_count.h"

namespace ondul {

bool ParseCount(const char* text, int32_t* value) {
  const bool negative = (*text == '-');
  const char* digits = negative ? text + 1 : text;
  int32_t v = 0;
  int k = 0;
  for (; digits[k] != '\0'; ++k) {
    // A tenth digit is refused before it is added, so v stays at most 999999999 and cannot
    // overflow.
    if (k == 9 || digits[k] < '0' || digits[k] > '9') return false;
    v = v * 10 + (digits[k] - '0');
  }
  if (k == 0 || negative) return false;
  *value = v;
  return true;
}

}  // namespace ondul
