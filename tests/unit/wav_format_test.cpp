/*
 * Checks the 44-byte WAV header as raw bytes at fixed offsets. Headers come from MakePcm16Header,
 * and the tests then overwrite single fields to reach values that function would not produce, such
 * as a negative channel count. The results pin down two ways of counting frames: Query takes the
 * fields as signed numbers from the header, while FramesInData takes an unsigned size and is told
 * by its caller whether the data is stereo.
 */
#include "wav/wav_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ondul::wav {
namespace {

// Stores the low byte first, as WAV does, whatever the host's byte order. A negative value cast to
// uint16_t keeps its bit pattern, so -1 becomes FF FF.
void Put16(WaveHeader& h, std::size_t at, uint16_t v) {
  h.bytes[at] = static_cast<uint8_t>(v);
  h.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(WaveHeader& h, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) h.bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const WaveHeader& h, std::size_t at) {
  // The top byte is widened to unsigned before the shift, because 0x80 or more moved up by 24 bits
  // does not fit a signed int.
  return h.bytes[at] | h.bytes[at + 1] << 8 | h.bytes[at + 2] << 16 |
         static_cast<uint32_t>(h.bytes[at + 3]) << 24;
}

TEST(WaveHeader, StereoHeaderOfOneFrameIsTheCanonicalOne) {
  // The RIFF size 40 is 36 header bytes plus 4 of data, 0xAC44 is 44100, and 0x0002B110 is 176400,
  // that is 44100 frames of 4 bytes.
  const uint8_t expected[kHeaderBytes] = {
      'R',  'I', 'F', 'F', 40, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
      ' ',  16,  0,   0,   0,  1, 0,   2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1,
      0x02, 0,   4,   0,   16, 0, 'd', 'a', 't', 'a',  4,    0,   0,   0};
  const WaveHeader h = MakePcm16Header(2, 1);
  EXPECT_EQ(std::memcmp(h.bytes.data(), expected, kHeaderBytes), 0);

  const WaveHeader mono = MakePcm16Header(1, 1000);
  EXPECT_EQ(Channels(mono), 1);
  EXPECT_EQ(Get32(mono, 28), 88200u);  // bytes per second
  EXPECT_EQ(mono.bytes[32], 2);        // block align
  EXPECT_EQ(Get32(mono, 4), 2036u);
  EXPECT_EQ(DataSize(mono), 2000u);
}

TEST(WaveHeader, SizesBeyond32BitsAreStoredAsTheLargest) {
  struct Case {
    uint16_t channels;
    uint32_t frames;
    uint32_t riff_size, data_size;
  };
  // The two sizes saturate separately: 1073741815 stereo frames take 4294967260 bytes, which fits,
  // but adding 36 gives 2^32, so just the RIFF size becomes UINT32_MAX.
  const Case cases[] = {
      {2, 1073741814, 4294967292u, 4294967256u},  // the last that fits
      {2, 1073741815, UINT32_MAX, 4294967260u},  {2, 1073741824, UINT32_MAX, UINT32_MAX},
      {1, 2147483629, 4294967294u, 4294967258u}, {1, 2147483647, UINT32_MAX, 4294967294u},
  };
  for (const Case& c : cases) {
    const WaveHeader h = MakePcm16Header(c.channels, c.frames);
    EXPECT_EQ(Get32(h, 4), c.riff_size) << c.channels << " x " << c.frames;
    EXPECT_EQ(DataSize(h), c.data_size) << c.channels << " x " << c.frames;
  }
}

TEST(WaveHeader, QueryNumbers) {
  struct Case {
    int16_t channels;
    uint32_t rate;
    int16_t bits;
    uint32_t data_size;
    int64_t frames;
  };
  const Case cases[] = {
      {2, 44100, 16, 176400, 44100},
      {1, 22050, 8, 1000, 1000},
      {2, 44100, 16, 7, 1},                     // each division truncates
      {2, 44100, 24, 60, 10},                   // 3 bytes per sample
      {1, 8000, 12, 100, 100},                  // 12 / 8 = 1 byte per sample
      {-1, 44100, 16, 10, -5},                  // the channel count is signed
      {2, 44100, 16, 0x80000000u, -536870912},  // so is the data size
      {1, 44100, -8, 0x80000000u, 2147483648},  // -2^31 / -1, exact
      {0, 44100, 16, 100, 0},                   // no frame size: 0
      {1, 44100, 7, 100, 0},
  };
  for (const Case& c : cases) {
    // Block align at offset 32 keeps its mono value of 2, so the first case, 176400 / 2 / 2 =
    // 44100, also shows that frames are worked out from channels and bits.
    WaveHeader h = MakePcm16Header(1, 0);
    Put16(h, 22, static_cast<uint16_t>(c.channels));
    Put32(h, 24, c.rate);
    Put16(h, 34, static_cast<uint16_t>(c.bits));
    Put32(h, 40, c.data_size);
    const QueryNumbers q = Query(h);
    EXPECT_EQ(q.channels, c.channels);
    EXPECT_EQ(q.sample_rate, static_cast<int32_t>(c.rate));
    EXPECT_EQ(q.bits, c.bits);
    EXPECT_EQ(q.frames, c.frames) << c.channels << " channels, " << c.bits << " bits, size "
                                  << c.data_size;
  }
  WaveHeader h = MakePcm16Header(1, 0);
  Put32(h, 24, 0x80000000u);
  EXPECT_EQ(Query(h).sample_rate, INT32_MIN);
}

TEST(WaveHeader, TagsAreFourExactBytes) {
  EXPECT_TRUE(HasRiffWaveTags(MakePcm16Header(2, 1)));
  // Each case spoils one tag and leaves the other intact, so both comparisons are exercised.
  for (auto [at, tag] : {std::pair{0, "riff"}, {0, "RIFX"}, {8, "wave"}, {8, "AVI "}}) {
    WaveHeader h = MakePcm16Header(2, 1);
    std::memcpy(&h.bytes[at], tag, 4);
    EXPECT_FALSE(HasRiffWaveTags(h)) << tag;
  }
  WaveHeader other_chunks = MakePcm16Header(2, 1);
  std::memcpy(&other_chunks.bytes[12], "LIST", 4);  // "fmt " is not checked
  EXPECT_TRUE(HasRiffWaveTags(other_chunks));
}

TEST(FramesInData, FrameSizeFollowsTheCallerAndTheResolution) {
  struct Case {
    int16_t bits;
    bool stereo;
    uint32_t data_size, frames;
  };
  const Case cases[] = {
      {16, true, 7, 1},
      {16, false, 7, 3},
      {8, true, 7, 3},
      {24, true, 8, 2},                      // 2 bytes for every resolution but 8
      {16, true, 0x80000000u, 0x20000000u},  // the top bit is size, not sign
      {8, false, UINT32_MAX, UINT32_MAX},
  };
  for (const Case& c : cases) {
    // The header says mono even in the stereo cases, so 7 bytes at 16 bits giving 1 frame proves
    // that the argument decides, not the channel field.
    WaveHeader h = MakePcm16Header(1, 0);
    h.bytes[34] = static_cast<uint8_t>(c.bits);
    for (int i = 0; i < 4; ++i) h.bytes[40 + i] = static_cast<uint8_t>(c.data_size >> (8 * i));
    EXPECT_EQ(FramesInData(h, c.stereo), c.frames) << c.bits << " bits, size " << c.data_size;
  }
}

}  // namespace
}  // namespace ondul::wav
