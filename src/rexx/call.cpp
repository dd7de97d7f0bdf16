/*
 * Formats a call's answer into its fixed buffer and marks it written, even when formatting fails
 * and leaves length 0.
 */
#include "rexx/call.h"

#include <cstdarg>
#include <cstdio>

namespace ondul {

void Result::format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(text_, kCapacity, fmt, ap);
  va_end(ap);
  if (n < 0) n = 0;
  // vsnprintf returns the uncut length, so a text of 200 characters is recorded as 127.
  length_ = static_cast<std::size_t>(n) < kCapacity ? static_cast<std::size_t>(n) : kCapacity - 1;
  written_ = true;
}

}  // namespace ondul
