#include "wav/wav_file.h"

#include <gtest/gtest.h>

#include "support/capture.h"

namespace ondul::wav {
namespace {

TEST(WavFile, HeaderThatCannotBeWrittenIsAStatusNotAReport) {
  const Arg name{"/dev/null", 9};
  WavFile read_only(Args(1, &name), "rb");
  ASSERT_TRUE(read_only.is_open());
  WriteRequest request;
  request.frames = 10;
  FileStatus status = FileStatus::kDone;
  const std::string printed = test::CaptureStdout([&] { status = read_only.WriteHeader(request); });
  EXPECT_EQ(status, FileStatus::kHeaderNotWritten);
  EXPECT_EQ(printed, "");
  // The close keeps the first failure.
  EXPECT_EQ(read_only.Close(status), FileStatus::kHeaderNotWritten);
}

}  // namespace
}  // namespace ondul::wav
