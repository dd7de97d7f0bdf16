// Why a sound-file step failed, as the line after its error block tells it:
// libsndfile's or libsoxr's own text, or the package's. Held in place, so
// that a failure is told without asking for memory; a longer text is cut.
#pragma once

#include <cstddef>

namespace ondul::audio {

class Reason {
 public:
  static constexpr std::size_t kCapacity = 256;

  void Set(const char* text);
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The system's reason for an errno, in libsndfile's words for one
  // ("System error : No space left on device.").
  void System(int error);
  // libsndfile's text for one of its error numbers (sf_error). Its own
  // sf_strerror prints a line on standard output for a number it has no
  // text for (the Vorbis writer leaves -1): a negative one is told here.
  void Sndfile(int number);
  const char* text() const { return text_; }

 private:
  char text_[kCapacity] = {};
};

}  // namespace ondul::audio
