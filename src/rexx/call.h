// The interpreter-neutral view of one external-function call: the argument
// strings and the result buffer. The host layer fills these from the
// interpreter's own records; every function works on them only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ondul {

// Return codes of an external function.
inline constexpr unsigned kAccepted = 0;
inline constexpr unsigned kRefused = 40;

// One argument as the interpreter passed it. An argument the script left out
// (as in f(a,,c)) arrives with no characters at all: text is null.
struct Arg {
  const char* text = nullptr;
  std::size_t length = 0;
};

class Args {
 public:
  // More arguments than any function accepts are counted but not kept.
  static constexpr unsigned kKept = 8;

  Args() = default;
  Args(unsigned count, const Arg* kept) : count_(count) {
    for (unsigned i = 0; i < count && i < kKept; ++i) kept_[i] = kept[i];
  }

  unsigned count() const { return count_; }
  bool count_in(unsigned lo, unsigned hi) const { return count_ >= lo && count_ <= hi; }

  // Present in the call with characters of its own (possibly none): an
  // argument beyond the count, or left out, is not given.
  bool given(unsigned i) const { return i < count_ && i < kKept && kept_[i].text != nullptr; }

  // The characters of argument i up to its terminating zero; an argument
  // left out or beyond the count reads as the empty string.
  const char* text(unsigned i) const { return given(i) ? kept_[i].text : ""; }
  std::size_t length(unsigned i) const { return given(i) ? kept_[i].length : 0; }

 private:
  unsigned count_ = 0;
  Arg kept_[kKept];
};

// The result string of a call. Functions format into it; the host layer hands
// it to the interpreter only when it was written.
class Result {
 public:
  static constexpr std::size_t kCapacity = 128;

  // printf-style; the text is cut at the capacity, never written past it.
  void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void set_empty() {
    length_ = 0;
    text_[0] = '\0';
    written_ = true;
  }

  bool written() const { return written_; }
  const char* text() const { return text_; }
  std::size_t length() const { return length_; }

 private:
  char text_[kCapacity] = {};
  std::size_t length_ = 0;
  bool written_ = false;
};

}  // namespace ondul
