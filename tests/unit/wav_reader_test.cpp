/*
 * Checks how ReadFrames turns the data bytes of a WAV stream into samples, and how FramesInData
 * counts frames from a header. A Stream puts the bytes into a temporary file, and ReadFrames
 * stores them in a left buffer and, unless its pointer is null, a right one. Cases worked out by
 * hand fix the conversion and the ways data can end early. Random data of sizes around the block
 * size is then read both by ReadFrames and by ReadByteAtATime, a plain reference without blocks,
 * and the buffers must agree.
 */
#include "trac/wav_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "trac/sample.h"
#include "trac/wav_block.h"

namespace ondul::wav {
namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

// A stream that holds exactly these bytes (an empty one included).
struct Stream {
  explicit Stream(const Bytes& bytes) : file(std::tmpfile()) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Going from writing to reading needs a repositioning in between, and the data must be read
    // from its first byte.
    std::rewind(file);
  }
  ~Stream() { std::fclose(file); }
  std::FILE* file;
};

// No case expects 7 as a converted sample, so a stray write shows up.
constexpr int16_t kUntouched = 7;

TEST(ReadFrames, Conversion) {
  struct Case {
    const char* what;
    int bits;
    bool stereo;
    Bytes data;
    uint32_t frames;
    Samples left, right;  // the samples written; the rest stay untouched
    FramesOutcome outcome = FramesOutcome::kRead;
  };
  // A frame counts once its first byte is there, and bytes missing after that read as 0xFF: a lone
  // low byte 4 gives 0xFF04 = -252, a wholly missing right sample gives -1, or 255 * 128 = 32640
  // with 8 bits. The resolution is judged only after that first byte, so 24-bit input without data
  // or without frames asked for still answers kRead.
  const Case cases[] = {
      {"16-bit stereo, low byte first", 16, true, {0x34, 0x12, 0xCD, 0xAB, 0x00, 0x80, 0xFF, 0x7F},
       2, {0x1234, -32768}, {-21555, 32767}},
      {"8-bit bytes times 128", 8, false, {0, 128, 255}, 3, {0, 16384, 32640}, {}},
      {"8-bit stereo", 8, true, {1, 2}, 2, {128}, {256}},
      {"last right sample lacks its high byte", 16, true, {1, 0, 2, 0, 3, 0, 4}, 5, {1, 3},
       {2, -252}},
      {"stream ends after a frame's first byte", 16, true, {1, 0, 2, 0, 5}, 5, {1, -251}, {2, -1}},
      {"8-bit stereo frame cut short", 8, true, {10}, 4, {1280}, {32640}},
      {"the limit ends the reading", 16, false, {1, 0, 2, 0, 3, 0}, 2, {1, 2}, {}},
      {"24-bit data stores nothing", 24, true, {1, 2, 3, 4, 5, 6}, 1, {}, {},
       FramesOutcome::kBadResolution},
      {"24-bit without data is no error", 24, true, {}, 1, {}, {}},
      {"no frames asked: the first byte is never read", 24, false, {1}, 0, {}, {}},
      {"12-bit, one byte is enough to refuse", 12, false, {1}, 3, {}, {},
       FramesOutcome::kBadResolution},
  };
  for (const Case& c : cases) {
    Stream in(c.data);
    // Two samples beyond the limit reveal a write past it. For mono the right buffer is not passed
    // on and must stay untouched throughout.
    Samples left(c.frames + 2, kUntouched), right(c.frames + 2, kUntouched);
    const FramesOutcome outcome =
        ReadFrames(in.file, c.bits, c.frames, {left.data(), c.stereo ? right.data() : nullptr},
                   Mode::kOverwrite);
    EXPECT_EQ(outcome, c.outcome) << c.what;
    Samples want_left = c.left, want_right = c.right;
    want_left.resize(left.size(), kUntouched);
    want_right.resize(right.size(), kUntouched);
    EXPECT_EQ(left, want_left) << c.what;
    EXPECT_EQ(right, want_right) << c.what;
  }
}

TEST(ReadFrames, MixAddsWithWrapAround) {
  Stream in({0x20, 0x4E, 0xFF, 0xFF, 0x10, 0x27, 0x00, 0x80});  // 20000 -1 10000 -32768
  Samples trac = {20000, -32768, 30000, -1};
  ReadFrames(in.file, 16, 4, {trac.data(), nullptr}, Mode::kMix);
  // 20000 + 20000 = 40000 wraps to 40000 - 65536 = -25536, and -32768 - 1 wraps to 32767.
  EXPECT_EQ(trac, (Samples{-25536, 32767, -25536, 32767}));
}

// The reading as the format defines it, one byte at a time (here from the
// bytes themselves): the oracle for the block reading.
void ReadByteAtATime(const Bytes& data, int bits, uint32_t frames, int16_t* left, int16_t* right,
                     Mode mode) {
  std::size_t next = 0;
  const auto byte = [&] { return next < data.size() ? int{data[next++]} : EOF; };
  const int sample_bytes = bits == 8 ? 1 : 2;
  int16_t* const out[2] = {left, right};
  for (uint32_t i = 0; i < frames; ++i) {
    // Read ahead of the channel loop because its absence ends the reading with nothing stored,
    // unlike that of a later byte.
    const int first = byte();
    if (first == EOF) return;
    bool cut = false;
    for (int c = 0; c < (right != nullptr ? 2 : 1); ++c) {
      int b[2] = {first, 0};
      // The left channel already has its first byte; the right one starts at 0 and replaces the
      // copy of it in b[0].
      for (int j = (c == 0 ? 1 : 0); j < sample_bytes; ++j) {
        b[j] = byte();
        if (b[j] == EOF) b[j] = 0xFF, cut = true;
      }
      const int16_t s = sample_bytes == 1 ? static_cast<int16_t>(b[0] * 128)
                                          : static_cast<int16_t>(b[0] | b[1] << 8);
      out[c][i] = mode == Mode::kMix ? WrapAdd(out[c][i], s) : s;
    }
    // Leaves only after both channels are stored, so a cut frame is still written whole.
    if (cut) return;
  }
}

TEST(ReadFrames, BlocksGiveWhatSingleBytesGive) {
  std::mt19937 random(42);
  constexpr std::size_t kBlock = kBlockBytes;
  for (std::size_t size : {std::size_t{0}, std::size_t{3}, kBlock - 1, kBlock, kBlock + 1,
                           2 * kBlock + 3}) {
    Bytes data(size);
    for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    // A byte gives at most one frame, in 8-bit mono, so size + 2 samples are enough even where the
    // frame limit is higher.
    Samples before(size + 2);
    for (int16_t& s : before) s = static_cast<int16_t>(random());
    Stream in(data);
    for (int bits : {8, 16})
      for (bool stereo : {false, true})
        for (uint32_t frames : {uint32_t(size + 1), uint32_t(kBlock / 2 + 1), uint32_t(1)})
          for (Mode mode : {Mode::kOverwrite, Mode::kMix}) {
            Samples l = before, r = before, want_l = before, want_r = before;
            // All combinations share one stream, and the last read may have left it at its end.
            std::rewind(in.file);
            ReadFrames(in.file, bits, frames, {l.data(), stereo ? r.data() : nullptr}, mode);
            ReadByteAtATime(data, bits, frames, want_l.data(), stereo ? want_r.data() : nullptr,
                            mode);
            const auto where = testing::Message() << size << " bytes, " << bits << " bits, "
                                                  << (stereo ? "stereo" : "mono") << ", at most "
                                                  << frames << " frames";
            ASSERT_EQ(l, want_l) << where;
            ASSERT_EQ(r, want_r) << where;
          }
  }
}

// The header always says mono here, so the channels come from the stereo flag alone: 7 bytes of
// 16-bit data are 7 / 4 = 1 stereo frame or 7 / 2 = 3 mono ones.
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
      {24, true, 8, 2},                     // 2 bytes for every resolution but 8
      {16, true, 0x80000000u, 0x20000000u},  // the top bit is size, not sign
      {8, false, UINT32_MAX, UINT32_MAX},
  };
  for (const Case& c : cases) {
    WaveHeader h = MakePcm16Header(1, 0);
    // The high byte of the field is already 0 from the 16-bit header.
    h.bytes[34] = static_cast<uint8_t>(c.bits);
    for (int i = 0; i < 4; ++i) h.bytes[40 + i] = static_cast<uint8_t>(c.data_size >> (8 * i));
    EXPECT_EQ(FramesInData(h, c.stereo), c.frames) << c.bits << " bits, size " << c.data_size;
  }
}

}  // namespace
}  // namespace ondul::wav
