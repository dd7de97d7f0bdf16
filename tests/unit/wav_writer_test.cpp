/*
 * Checks the bytes that WriteFrames produces and the way WriteWavFile answers when its first write
 * fails. The frames go to a temporary file, which is read back and compared with a list built one
 * sample at a time. The failure comes from a stream opened only for reading.
 */
#include "trac/wav_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "support/capture.h"
#include "trac/wav_block.h"
#include "trac/wav_write_file.h"

namespace ondul::wav {
namespace {

std::vector<uint8_t> Contents(std::FILE* file) {
  std::vector<uint8_t> bytes;
  // Flushes what was written and lets the same stream be read from the start.
  std::rewind(file);
  // c is an int so that a byte of 255 is not taken for EOF.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

TEST(WriteFrames, InterleavesLowByteFirstAcrossBlocks) {
  // More frames than one block holds, in both layouts.
  const uint32_t n = kBlockBytes / 2 + 1;
  std::vector<int16_t> left(n), right(n);
  for (uint32_t i = 0; i < n; ++i) {
    left[i] = static_cast<int16_t>(i * 7919);
    right[i] = static_cast<int16_t>(-static_cast<int32_t>(i) * 104729);
  }
  for (bool stereo : {true, false}) {
    std::FILE* file = std::tmpfile();
    WriteFrames(file, {left.data(), stereo ? right.data() : nullptr}, n);
    std::vector<uint8_t> want;
    auto put = [&](int16_t s) {
      want.push_back(static_cast<uint8_t>(s & 0xFF));
      want.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    };
    for (uint32_t i = 0; i < n; ++i) {
      put(left[i]);
      if (stereo) put(right[i]);
    }
    EXPECT_EQ(Contents(file), want) << (stereo ? "stereo" : "mono");
    std::fclose(file);
  }
}

TEST(WriteWavFile, HeaderThatCannotBeWrittenIsReportedBeforeTheTracs) {
  // Opening succeeds but writing to this stream fails, whatever the state of the disk.
  std::FILE* read_only = std::fopen("/dev/null", "rb");
  ASSERT_NE(read_only, nullptr);
  WriteRequest request;
  request.function_number = 9;
  request.tracs.left = 12;  // no trac: the check is never reached
  request.frames = 10;
  FileStatus status = FileStatus::kDone;
  const std::string printed = test::CaptureStdout([&] { status = WriteWavFile(read_only, request); });
  EXPECT_EQ(status, FileStatus::kHeaderNotWritten);
  // Number 9 selects the name WavWriteMono; a check of the tracs would have printed a different
  // message.
  EXPECT_EQ(printed, "Ondul: function WavWriteMono.\n       error write RIFF struct\n");
  std::fclose(read_only);
}

}  // namespace
}  // namespace ondul::wav
