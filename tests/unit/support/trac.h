// A trac of the registry for the length of one test, with its samples at
// hand and its SamplePointer as a call's argument.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "trac/sample_space.h"

namespace ondul::test {

struct Trac {
  explicit Trac(uint32_t n) : size(n) {
    EXPECT_EQ(trac::Allocate(n, &pointer), 0);
    trac::Location at;
    EXPECT_TRUE(trac::Locate(pointer, &at));
    samples = at.sample;
  }
  Trac(const Trac&) = delete;
  Trac& operator=(const Trac&) = delete;
  ~Trac() { trac::Release(pointer); }
  std::vector<int16_t> Contents() const { return Contents(size); }
  std::vector<int16_t> Contents(uint32_t n) const { return {samples, samples + n}; }
  std::string Pointer() const { return std::to_string(pointer); }
  int32_t pointer = 0;
  int16_t* samples = nullptr;
  uint32_t size;
};

// A trac filled with a pattern that a call which must not touch it would
// change.
struct PatternedTrac : Trac {
  explicit PatternedTrac(uint32_t n) : Trac(n) {
    for (uint32_t i = 0; i < n; ++i) samples[i] = Pattern(i);
  }
  bool Untouched() const {
    for (uint32_t i = 0; i < size; ++i)
      if (samples[i] != Pattern(i)) return false;
    return true;
  }
  static int16_t Pattern(uint32_t i) { return static_cast<int16_t>(i * 7919); }
};

}  // namespace ondul::test
