#include "wav/wav_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "rexx/functions.h"
#include "support/call.h"
#include "support/capture.h"
#include "support/trac.h"
#include "wav/wav_format.h"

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

namespace ondul {
namespace {

// With no length the whole data chunk is read, however long: here one of
// 2^26 + 8 frames (a sparse file), whose last frames are not zeros.
TEST(WavReadMono, ReadsTheWholeDataChunkByDefault) {
  constexpr uint32_t kFrames = (uint32_t{1} << 26) + 8;
  char name[] = "/tmp/ondul-long-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const wav::WaveHeader header = wav::MakePcm16Header(1, kFrames);
  ASSERT_EQ(pwrite(fd, header.bytes.data(), wav::kHeaderBytes, 0),
            static_cast<ssize_t>(wav::kHeaderBytes));
  const int16_t tail[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(pwrite(fd, tail, sizeof tail, wav::kHeaderBytes + 2 * (off_t{kFrames} - 8)),
            static_cast<ssize_t>(sizeof tail));
  close(fd);
  test::Trac trac(kFrames);
  const test::Answer answer = test::Call(fn::WavReadMono, {name, trac.Pointer()});
  unlink(name);
  EXPECT_EQ(answer.result, "0");
  EXPECT_EQ(answer.printed, "");
  EXPECT_EQ(trac.Contents(kFrames).back(), 8);
  EXPECT_EQ(trac.samples[kFrames - 8], 1);
}

}  // namespace
}  // namespace ondul
