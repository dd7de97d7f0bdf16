#include "wav/wav_data.h"
#include "support/paths.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/sample.h"
#include "core/threads.h"
#include "support/address_limit.h"

namespace ondul::wav {
namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

// A stream that holds exactly these bytes (an empty one included).
struct Stream {
  explicit Stream(const Bytes& bytes) : file(std::tmpfile()) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
  }
  ~Stream() { std::fclose(file); }
  std::FILE* file;
};

constexpr int16_t kUntouched = 7;

// ReadFrames where the count of samples stored wrapped is not the matter.
DataStatus ReadUncounted(std::FILE* file, int bits, uint32_t frames, IntoTracs tracs, Mode mode) {
  int64_t wrapped = 0;
  return ReadFrames(file, bits, frames, tracs, mode, wrapped);
}

TEST(ReadFrames, Conversion) {
  struct Case {
    const char* what;
    int bits;
    bool stereo;
    Bytes data;
    uint32_t frames;
    Samples left, right;  // the samples written; the rest stay untouched
    DataStatus outcome = DataStatus::kDone;
  };
  const Case cases[] = {
      {"16-bit stereo, low byte first",
       16,
       true,
       {0x34, 0x12, 0xCD, 0xAB, 0x00, 0x80, 0xFF, 0x7F},
       2,
       {0x1234, -32768},
       {-21555, 32767}},
      {"8-bit bytes times 128", 8, false, {0, 128, 255}, 3, {0, 16384, 32640}, {}},
      {"8-bit stereo", 8, true, {1, 2}, 2, {128}, {256}},
      {"last right sample lacks its high byte",
       16,
       true,
       {1, 0, 2, 0, 3, 0, 4},
       5,
       {1, 3},
       {2, -252}},
      {"stream ends after a frame's first byte", 16, true, {1, 0, 2, 0, 5}, 5, {1, -251}, {2, -1}},
      {"8-bit stereo frame cut short", 8, true, {10}, 4, {1280}, {32640}},
      {"the limit ends the reading", 16, false, {1, 0, 2, 0, 3, 0}, 2, {1, 2}, {}},
      {"24-bit data stores nothing",
       24,
       true,
       {1, 2, 3, 4, 5, 6},
       1,
       {},
       {},
       DataStatus::kBadResolution},
      {"24-bit without data is no error", 24, true, {}, 1, {}, {}},
      {"no frames asked: the first byte is never read", 24, false, {1}, 0, {}, {}},
      {"12-bit, one byte is enough to refuse",
       12,
       false,
       {1},
       3,
       {},
       {},
       DataStatus::kBadResolution},
  };
  for (const Case& c : cases) {
    Stream in(c.data);
    Samples left(c.frames + 2, kUntouched), right(c.frames + 2, kUntouched);
    const DataStatus outcome =
        ReadUncounted(in.file, c.bits, c.frames, {left.data(), c.stereo ? right.data() : nullptr},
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
  int64_t wrapped = 0;
  ReadFrames(in.file, 16, 4, {trac.data(), nullptr}, Mode::kMix, wrapped);
  EXPECT_EQ(trac, (Samples{-25536, 32767, -25536, 32767}));
  EXPECT_EQ(wrapped, 4);  // every sum left the 16-bit range
}

// The reading as the format defines it, one byte at a time (here from the
// bytes themselves): the oracle for the block reading. Answers how many
// samples a mix stored wrapped.
int64_t ReadByteAtATime(const Bytes& data, int bits, uint32_t frames, int16_t* left, int16_t* right,
                        Mode mode) {
  int64_t wrapped = 0;
  std::size_t next = 0;
  const auto byte = [&] { return next < data.size() ? int{data[next++]} : EOF; };
  const int sample_bytes = bits == 8 ? 1 : 2;
  int16_t* const out[2] = {left, right};
  for (uint32_t i = 0; i < frames; ++i) {
    const int first = byte();
    if (first == EOF) return wrapped;
    bool cut = false;
    for (int c = 0; c < (right != nullptr ? 2 : 1); ++c) {
      int b[2] = {first, 0};
      for (int j = (c == 0 ? 1 : 0); j < sample_bytes; ++j) {
        b[j] = byte();
        if (b[j] == EOF) b[j] = 0xFF, cut = true;
      }
      const int16_t s = sample_bytes == 1 ? static_cast<int16_t>(b[0] * 128)
                                          : static_cast<int16_t>(b[0] | b[1] << 8);
      if (mode == Mode::kMix) wrapped += Outside16(int32_t{out[c][i]} + s);
      out[c][i] = mode == Mode::kMix ? WrapAdd(out[c][i], s) : s;
    }
    if (cut) return wrapped;
  }
  return wrapped;
}

// On every SIMD path, whose stereo splits are checked here.
TEST(ReadFrames, BlocksGiveWhatSingleBytesGive) {
  test::OnEveryPath([](simd::Path) {
    std::mt19937 random(42);
    constexpr std::size_t kBlock = kBlockBytes;
    for (std::size_t size :
         {std::size_t{0}, std::size_t{3}, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock + 3}) {
      Bytes data(size);
      for (uint8_t& b : data) b = static_cast<uint8_t>(random());
      Samples before(size + 2);
      for (int16_t& s : before) s = static_cast<int16_t>(random());
      Stream in(data);
      for (int bits : {8, 16})
        for (bool stereo : {false, true})
          for (uint32_t frames : {uint32_t(size + 1), uint32_t(kBlock / 2 + 1), uint32_t(1)})
            for (Mode mode : {Mode::kOverwrite, Mode::kMix}) {
              Samples l = before, r = before, want_l = before, want_r = before;
              std::rewind(in.file);
              int64_t wrapped = 0;
              ReadFrames(in.file, bits, frames, {l.data(), stereo ? r.data() : nullptr}, mode,
                         wrapped);
              const int64_t want_wrapped = ReadByteAtATime(data, bits, frames, want_l.data(),
                                                           stereo ? want_r.data() : nullptr, mode);
              const auto where = testing::Message() << size << " bytes, " << bits << " bits, "
                                                    << (stereo ? "stereo" : "mono") << ", at most "
                                                    << frames << " frames";
              ASSERT_EQ(l, want_l) << where;
              ASSERT_EQ(r, want_r) << where;
              ASSERT_EQ(wrapped, want_wrapped) << where;
              if (mode == Mode::kOverwrite) {
                ASSERT_EQ(wrapped, 0) << where;
              }
            }
    }
  });
}

TEST(ReadFrames, LeavesTheStreamAfterTheFramesRead) {
  // Read from the middle of a buffered stream, in two parts: the second part
  // goes on where the first ended, and so does the stream itself.
  Bytes data(kBlockBytes + 999);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 509);
  Stream in(data);
  for (bool stereo : {false, true}) {
    const std::size_t frame = stereo ? 4 : 2, first = 3 + kBlockBytes / 8;
    const uint32_t frames = static_cast<uint32_t>((data.size() - 2) / frame);  // a byte left
    std::rewind(in.file);
    ASSERT_EQ(std::fgetc(in.file), data[0]);
    Samples l(frames + 1), r(frames + 1), want_l(frames + 1), want_r(frames + 1);
    const Bytes rest(data.begin() + 1, data.end());
    ReadByteAtATime(rest, 16, frames, want_l.data(), stereo ? want_r.data() : nullptr,
                    Mode::kOverwrite);
    ASSERT_EQ(ReadUncounted(in.file, 16, first, {l.data(), stereo ? r.data() : nullptr},
                            Mode::kOverwrite),
              DataStatus::kDone);
    EXPECT_EQ(std::ftell(in.file), long(1 + first * frame));
    ASSERT_EQ(
        ReadUncounted(in.file, 16, frames - first,
                      {l.data() + first, stereo ? r.data() + first : nullptr}, Mode::kOverwrite),
        DataStatus::kDone);
    EXPECT_EQ(l, want_l) << (stereo ? "stereo" : "mono");
    EXPECT_EQ(r, want_r) << (stereo ? "stereo" : "mono");
    EXPECT_EQ(std::fgetc(in.file), data[1 + frames * frame]);
  }
}

TEST(ReadFrames, LongReadsOnThreadsGiveWhatSingleBytesGive) {
  // Reads long enough to be spread over threads, from a stream one byte in
  // (so that no part starts on a page of the file): the file ending inside
  // a part and inside a frame, or the frame count ending inside a part.
  std::mt19937 random(7);
  struct Case {
    int bits;
    bool stereo;
    Mode mode;
  };
  const Case layouts[] = {{16, false, Mode::kOverwrite},  // straight into the trac
                          {16, false, Mode::kMix},
                          {16, true, Mode::kOverwrite},
                          {8, true, Mode::kMix}};
  for (std::size_t size : {kSpreadReadBytes + 1, kSpreadReadBytes + 2 * kReadPartBytes + kReadPartBytes / 2 + 4}) {
    Bytes data(size);
    for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    const Bytes rest(data.begin() + 1, data.end());
    Stream in(data);
    for (const Case& c : layouts) {
      const std::size_t frame = (c.bits / 8) * (c.stereo ? 2 : 1);
      for (uint32_t frames : {uint32_t(size), uint32_t((kSpreadReadBytes + kReadPartBytes / 3) / frame)}) {
        Samples before(frames + 2);
        for (int16_t& s : before) s = static_cast<int16_t>(random());
        Samples want_l = before, want_r = before;
        const int64_t want_wrapped = ReadByteAtATime(rest, c.bits, frames, want_l.data(),
                                                     c.stereo ? want_r.data() : nullptr, c.mode);
        const long want_at = static_cast<long>(1 + std::min(std::size_t{frames} * frame, rest.size()));
        for (unsigned threads : {1u, 2u, 3u, 8u}) {
          const threads::ScopedCount count(threads);
          Samples l = before, r = before;
          std::rewind(in.file);
          ASSERT_EQ(std::fgetc(in.file), data[0]);
          int64_t wrapped = 0;
          ASSERT_EQ(ReadFrames(in.file, c.bits, frames, {l.data(), c.stereo ? r.data() : nullptr},
                               c.mode, wrapped),
                    DataStatus::kDone);
          const auto where = testing::Message()
                             << size << " bytes, " << c.bits << " bits, "
                             << (c.stereo ? "stereo" : "mono") << ", at most " << frames
                             << " frames, " << threads << " threads";
          ASSERT_TRUE(l == want_l) << where;
          ASSERT_TRUE(r == want_r) << where;
          ASSERT_EQ(wrapped, want_wrapped) << where;
          ASSERT_EQ(std::ftell(in.file), want_at) << where;
        }
      }
    }
  }
}

// A sink that takes `good` bytes and then fails, counting the writes it is
// given: a disk that fills in the middle of a file.
struct MemorySink : ByteSink {
  explicit MemorySink(std::size_t good = SIZE_MAX) : good(good) {}
  bool Write(const void* from, std::size_t n) override {
    ++writes;
    const auto* at = static_cast<const uint8_t*>(from);
    const std::size_t taken = std::min(n, good - bytes.size());
    bytes.insert(bytes.end(), at, at + taken);
    return taken == n;
  }
  std::size_t good;
  Bytes bytes;
  int writes = 0;
};

TEST(WriteFrames, InterleavesLowByteFirstAcrossBlocks) {
  // More frames than one block holds, in both layouts.
  const uint32_t n = kBlockBytes / 2 + 1;
  std::vector<int16_t> left(n), right(n);
  for (uint32_t i = 0; i < n; ++i) {
    left[i] = static_cast<int16_t>(i * 7919);
    right[i] = static_cast<int16_t>(-static_cast<int32_t>(i) * 104729);
  }
  test::OnEveryPath([&](simd::Path) {
    for (bool stereo : {true, false}) {
      MemorySink sink;
      EXPECT_EQ(WriteFrames(sink, {left.data(), stereo ? right.data() : nullptr}, n),
                DataStatus::kDone);
      Bytes want;
      auto put = [&](int16_t s) {
        want.push_back(static_cast<uint8_t>(s & 0xFF));
        want.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
      };
      for (uint32_t i = 0; i < n; ++i) {
        put(left[i]);
        if (stereo) put(right[i]);
      }
      EXPECT_EQ(sink.bytes, want) << (stereo ? "stereo" : "mono");
    }
  });
}

// A stream whose reads give `good` bytes of data and then fail with EIO: a
// disk that breaks in the middle of a file.
class FailingStream {
 public:
  explicit FailingStream(std::size_t good) : good_(good) {
    file = fopencookie(this, "r", {&Read, nullptr, nullptr, nullptr});
    std::setvbuf(file, nullptr, _IOFBF, 4096);
  }
  ~FailingStream() { std::fclose(file); }
  std::FILE* file;

 private:
  static ssize_t Read(void* cookie, char* buffer, std::size_t size) {
    auto* self = static_cast<FailingStream*>(cookie);
    const std::size_t n = std::min(size, self->good_ - self->at_);
    if (n == 0) {
      errno = EIO;
      return -1;
    }
    std::memset(buffer, 0x11, n);
    self->at_ += n;
    return static_cast<ssize_t>(n);
  }
  std::size_t good_, at_ = 0;
};

TEST(ReadFrames, AFailedReadIsNotTheEndOfTheFile) {
  // Fails in the first block, and after more than one block, in every layout.
  const uint32_t frames = 3 * kBlockBytes;
  Samples left(frames, kUntouched), right(frames, kUntouched);
  for (std::size_t good : {std::size_t{0}, std::size_t{4097}, kBlockBytes + 6})
    for (int bits : {8, 16})
      for (bool stereo : {false, true})
        for (Mode mode : {Mode::kOverwrite, Mode::kMix}) {
          FailingStream in(good);
          EXPECT_EQ(ReadUncounted(in.file, bits, frames,
                                  {left.data(), stereo ? right.data() : nullptr}, mode),
                    DataStatus::kStreamFailed)
              << good << " good bytes, " << bits << " bits, " << (stereo ? "stereo" : "mono");
        }
  // Unknown resolutions are refused at the first byte; a failed first byte
  // is a failure, not an empty chunk.
  FailingStream none(0);
  EXPECT_EQ(ReadUncounted(none.file, 24, 1, {left.data(), nullptr}, Mode::kOverwrite),
            DataStatus::kStreamFailed);
}

TEST(WriteFrames, AFailedWriteEndsTheWriting) {
  const uint32_t frames = kBlockBytes;
  Samples samples(frames, 1);
  for (bool stereo : {false, true}) {
    MemorySink sink(kBlockBytes / 2 + 3);
    EXPECT_EQ(WriteFrames(sink, {samples.data(), stereo ? samples.data() : nullptr}, frames),
              DataStatus::kStreamFailed)
        << (stereo ? "stereo" : "mono");
    EXPECT_EQ(sink.writes, 1);  // nothing is attempted after the failure
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow memory needs more address space than this limit.
TEST(WavDataDeathTest, NoRoomForABlockStillMovesTheData) {
  SKIP_UNLESS_ADDRESS_SPACE_LIMITS();
  auto copy_under_limit = [] {
    const uint32_t n = 300000;  // 1.2 MB of stereo data: it would take a whole block
    Bytes data(4 * n);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    Stream in(data);
    // Compares what is written with the data byte by byte: no room for a
    // copy either.
    struct Comparing : ByteSink {
      bool Write(const void* from, std::size_t bytes) override {
        same = same && at + bytes <= want->size() &&
               std::memcmp(from, want->data() + at, bytes) == 0;
        at += bytes;
        return true;
      }
      const Bytes* want;
      std::size_t at = 0;
      bool same = true;
    } out;
    out.want = &data;
    Samples left(n), right(n), want_l(n), want_r(n);
    ReadByteAtATime(data, 16, n, want_l.data(), want_r.data(), Mode::kOverwrite);
    std::fgetc(in.file);  // the stream's own buffer exists before the limit
    std::rewind(in.file);
    // Room for the stack to grow a little, none for a block of 1 MiB.
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t room = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{1} << 19);
    const rlimit limit{room, room};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::exit(2);
    if (std::malloc(kBlockBytes) != nullptr) std::exit(3);  // the limit must bite
    const bool read = ReadUncounted(in.file, 16, n, {left.data(), right.data()},
                                    Mode::kOverwrite) == DataStatus::kDone &&
                      left == want_l && right == want_r;
    const bool written = WriteFrames(out, {left.data(), right.data()}, n) == DataStatus::kDone &&
                         out.same && out.at == data.size();
    std::exit(read && written ? 0 : 1);
  };
  EXPECT_EXIT(copy_under_limit(), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace ondul::wav
