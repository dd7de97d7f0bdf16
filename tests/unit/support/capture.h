// Captures what a piece of code prints on standard output.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace ondul::test {

inline std::string CaptureStdout(const std::function<void()>& body) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace ondul::test
