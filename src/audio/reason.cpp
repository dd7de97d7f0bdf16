#include "audio/reason.h"

#include <sndfile.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ondul::audio {

void Reason::Set(const char* text) { Format("%s", text != nullptr ? text : ""); }

void Reason::System(int error) {
  char text[kCapacity];
  // The GNU strerror_r: thread-safe, it answers its text (in text or not).
  Format("System error : %s.", strerror_r(error, text, sizeof text));
}

void Reason::Sndfile(int number) {
  // Its own numbers are from 0 up; a coder's failure may leave a negative one.
  if (number < 0)
    Format("libsndfile's error %d", number);
  else
    Set(sf_error_number(number));
}

void Reason::Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text_, kCapacity, format, arguments);
  va_end(arguments);
}

}  // namespace ondul::audio
