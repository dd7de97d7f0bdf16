#include "audio/reason.h"

#include <cstdarg>
#include <cstdio>

namespace ondul::audio {

void Reason::Set(const char* text) { Format("%s", text != nullptr ? text : ""); }

void Reason::Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text_, kCapacity, format, arguments);
  va_end(arguments);
}

}  // namespace ondul::audio
