// The readers and writers against SoX: files SoX makes are read into tracs
// as SoX itself decodes them, and files the writers make are the ones SoX
// would make from the same samples.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "rexx/functions.h"
#include "support/call.h"
#include "support/trac.h"

namespace ondul {
namespace {

namespace fs = std::filesystem;

using test::Answer;
using test::Call;

using test::Trac;

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SoxInterop : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ondul-wav-sox-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs a shell command in the test directory; its first line of output.
  std::string Run(const std::string& command) {
    const std::string line = "cd '" + dir_.string() + "' && " + command;
    std::FILE* pipe = ::popen(line.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    char buffer[256] = {};
    std::string out = std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    while (std::fgets(buffer, sizeof buffer, pipe)) {
    }
    EXPECT_EQ(::pclose(pipe), 0) << command;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // What soxi says of a file, in WavQueryFile's order.
  std::string Soxi(const std::string& name) {
    return Run("soxi -c " + name) + " " + Run("soxi -r " + name) + " " + Run("soxi -b " + name) +
           " " + Run("soxi -s " + name);
  }

  // SoX's own decoding of a file as 16-bit samples, channels interleaved.
  std::vector<int16_t> SoxSamples(const std::string& name) {
    Run("sox -V1 " + name + " -t raw -e signed -b 16 -L decoded.raw");
    const std::vector<uint8_t> bytes = FileBytes(dir_ / "decoded.raw");
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
  }

  fs::path dir_;
};

std::vector<int16_t> Channel(const std::vector<int16_t>& interleaved, int channels, int which) {
  std::vector<int16_t> out;
  for (std::size_t i = which; i < interleaved.size(); i += channels) out.push_back(interleaved[i]);
  return out;
}

TEST_F(SoxInterop, ReadsWhatSoxDecodes) {
  struct Case {
    const char* format;
    int channels;
    const char* signal;
  };
  const Case cases[] = {
      {"-r 44100 -c 2 -b 16", 2, "whitenoise pinknoise"},
      {"-r 44100 -c 1 -b 16", 1, "whitenoise"},
      {"-r 22050 -c 1 -b 8", 1, "whitenoise"},
  };
  const uint32_t frames = 70001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string rate = std::string(c.format).substr(0, 8);
    Run("sox -D -V1 " + rate + " -n " + c.format + " in.wav synth " + std::to_string(frames) +
        "s " + c.signal);
    EXPECT_EQ(Call(fn::WavQueryFile, {Path("in.wav")}).result, Soxi("in.wav"));

    Trac left(frames), right(frames);
    const Answer read =
        c.channels == 2 ? Call(fn::WavReadStereo, {Path("in.wav"), left.Pointer(), right.Pointer()})
                        : Call(fn::WavReadMono, {Path("in.wav"), left.Pointer()});
    EXPECT_EQ(read.code, kAccepted);
    EXPECT_EQ(read.result, "0");
    EXPECT_EQ(read.printed, "");

    const std::vector<int16_t> sox = SoxSamples("in.wav");
    ASSERT_EQ(sox.size(), std::size_t{frames} * c.channels);
    if (std::string(c.format).ends_with("-b 8")) {
      // 8-bit data is taken as its unsigned bytes times 128; SoX centres
      // them at 0 (byte 128) and scales by 256.
      std::vector<int16_t> want;
      for (int16_t s : sox) want.push_back(static_cast<int16_t>((s / 256 + 128) * 128));
      EXPECT_EQ(left.Contents(), want);
    } else {
      EXPECT_EQ(left.Contents(), Channel(sox, c.channels, 0));
      if (c.channels == 2) {
        EXPECT_EQ(right.Contents(), Channel(sox, 2, 1));
      }
    }
  }
}

TEST_F(SoxInterop, TwentyFourBitFiles) {
  Trac left(100), right(100);
  for (uint32_t i = 0; i < 100; ++i) left.samples[i] = right.samples[i] = static_cast<int16_t>(i);
  const std::vector<int16_t> before = left.Contents();

  // The plain PCM header: resolution refused at the first byte of data.
  Run("sox -D -V1 -r 44100 -n -c 2 -b 24 -t wavpcm pcm.wav synth 100s sine 300");
  EXPECT_EQ(Call(fn::WavQueryFile, {Path("pcm.wav")}).result, "2 44100 24 100");
  const Answer read = Call(fn::WavReadStereo, {Path("pcm.wav"), left.Pointer(), right.Pointer()});
  EXPECT_EQ(read.result, "16");
  EXPECT_EQ(read.printed,
            "Ondul: function WavReadStereo.\n       invalid resolution (8 or 16 bit)\n");
  EXPECT_EQ(left.Contents(), before);
  EXPECT_EQ(right.Contents(), before);

  // SoX's default for 24 bits is the extensible header, whose fmt chunk is
  // longer than 16 bytes: offset 40 holds the channel mask (3), not the data
  // size, so the fixed header finds no frame in it.
  Run("sox -D -V1 -r 44100 -n -c 2 -b 24 ext.wav synth 100s sine 300");
  EXPECT_EQ(Call(fn::WavQueryFile, {Path("ext.wav")}).result, "2 44100 24 0");
  EXPECT_EQ(Call(fn::WavReadStereo, {Path("ext.wav"), left.Pointer(), right.Pointer()}).result,
            "0");
  EXPECT_EQ(left.Contents(), before);
}

TEST_F(SoxInterop, WrittenFilesAreTheOnesSoxWrites) {
  const uint32_t frames = 50001;
  Trac left(frames), right(frames);
  std::mt19937 random(7);
  for (uint32_t i = 0; i < frames; ++i) {
    left.samples[i] = static_cast<int16_t>(random());
    right.samples[i] = static_cast<int16_t>(random());
  }
  left.samples[0] = -32768;
  right.samples[0] = 32767;

  for (int channels : {2, 1}) {
    SCOPED_TRACE(channels);
    const Answer wrote =
        channels == 2
            ? Call(fn::WavWriteStereo,
                   {Path("out.wav"), left.Pointer(), right.Pointer(), std::to_string(frames)})
            : Call(fn::WavWriteMono, {Path("out.wav"), left.Pointer(), std::to_string(frames)});
    EXPECT_EQ(wrote.result, "0");
    EXPECT_EQ(wrote.printed, "");
    EXPECT_EQ(Soxi("out.wav"), std::to_string(channels) + " 44100 16 " + std::to_string(frames));

    std::vector<int16_t> want;
    for (uint32_t i = 0; i < frames; ++i) {
      want.push_back(left.samples[i]);
      if (channels == 2) want.push_back(right.samples[i]);
    }
    EXPECT_EQ(SoxSamples("out.wav"), want);

    // SoX writing the same samples makes the same bytes, header included.
    Run("sox -V1 out.wav -t raw same.raw && sox -V1 -t raw -r 44100 -e signed -b 16 -c " +
        std::to_string(channels) + " same.raw sox.wav");
    EXPECT_EQ(FileBytes(dir_ / "out.wav"), FileBytes(dir_ / "sox.wav"));
  }
}

}  // namespace
}  // namespace ondul
