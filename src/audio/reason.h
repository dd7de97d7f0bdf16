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
  const char* text() const { return text_; }

 private:
  char text_[kCapacity] = {};
};

}  // namespace ondul::audio
