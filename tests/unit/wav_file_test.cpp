#include "wav/wav_output.h"

#include <gtest/gtest.h>

#include "support/capture.h"

namespace ondul::wav {
namespace {

// A failed write, the header's included, is a status for the function to
// report: nothing is printed here.
TEST(WavOutput, AFailedWriteIsAStatusNotAReport) {
  const Arg name{"/dev/full", 9};
  WavOutput full{Args(1, &name)};
  ASSERT_TRUE(full.is_open());
  WriteRequest request;
  request.frames = 10;
  const int16_t samples[10] = {};
  FileStatus status = FileStatus::kDone;
  const std::string printed =
      test::CaptureStdout([&] { status = full.Write(request, {const_cast<int16_t*>(samples)}); });
  EXPECT_EQ(status, FileStatus::kNotClosed);
  EXPECT_EQ(printed, "");
}

}  // namespace
}  // namespace ondul::wav
