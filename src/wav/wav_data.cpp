#include "wav/wav_data.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "core/sample.h"
#include "core/simd.h"
#include "core/threads.h"
#include "core/work_memory.h"
#include "wav/wav_format.h"

namespace ondul::wav {
namespace {

// The block for moving frames of frame_bytes each: at most kBlockBytes, no
// larger than the frames need, starting on a page boundary (the system's
// copy between a block at a page's 16th byte and the file's pages ran at
// half speed). When that much memory cannot be had, a small block of its own
// does the same work in more calls, so that a copy never fails for want of
// a buffer.
class Block {
 public:
  Block(uint32_t frames, std::size_t frame_bytes) {
    const std::size_t bytes =
        std::min(kBlockBytes / frame_bytes, std::size_t{frames}) * frame_bytes;
    if (bytes > kSpareBytes) heap_ = WorkArray<uint8_t>(bytes + kPageBytes);
    if (heap_) {
      const auto at = reinterpret_cast<std::uintptr_t>(heap_.get());
      data_ = heap_.get() + ((kPageBytes - at % kPageBytes) % kPageBytes);
      frames_ = bytes / frame_bytes;
    } else {
      data_ = spare_;
      frames_ = kSpareBytes / frame_bytes;
    }
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8_t* data() { return data_; }
  // Frames the block holds.
  std::size_t frames() const { return frames_; }

 private:
  static constexpr std::size_t kPageBytes = 4096;
  static constexpr std::size_t kSpareBytes = std::size_t{1} << 14;  // a multiple of 4
  WorkArray<uint8_t> heap_;
  alignas(64) uint8_t spare_[kSpareBytes];  // holds 16-bit units too
  uint8_t* data_;
  std::size_t frames_;
};

// Where the data of a read comes from: the stream's file descriptor, from
// the stream's position, when it has one that can be positioned (no copy
// through the stream's buffer); the stream itself otherwise (a pipe, a
// stream of functions). The stream's buffer is emptied first and its
// position set after the bytes read at the end, so that the stream stays
// where one-byte reads would have left it.
class Source {
 public:
  explicit Source(std::FILE* file) : file_(file), fd_(fileno(file)) {
    if (fd_ < 0) return;
    const off_t at = ftello(file);
    if (at >= 0 && std::fflush(file) == 0 && lseek(fd_, at, SEEK_SET) == at) at_ = at;
  }
  ~Source() {
    if (direct()) fseeko(file_, at_, SEEK_SET);
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  // Reads up to want bytes: fewer only at the end of the file or after a
  // failure, which failed() then tells.
  std::size_t Read(uint8_t* into, std::size_t want) {
    if (!direct()) {
      const std::size_t got = std::fread(into, 1, want, file_);
      failed_ = got < want && std::ferror(file_) != 0;
      return got;
    }
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = read(fd_, into + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failed_ = true;
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
      at_ += n;
    }
    return got;
  }
  // Whether ReadParts reads want bytes on several threads.
  bool Spreads(std::size_t want) const { return direct() && want >= kSpreadReadBytes; }

  // Reads up to want bytes as Read does, in parts of kReadPartBytes on
  // several threads, each part at its own place in the file: part j into
  // place(j, thread), then taken by take(j, thread, bytes read). A part
  // reads less than its length only where the file ends, so the bytes read
  // are those of the parts up to the first short one, as Read would have
  // read them; the parts past the end read nothing. After a failure,
  // parts beyond it may have been read and taken as well. Answers the
  // bytes read in *read; false, with nothing read, when the work memory
  // for it cannot be had.
  template <class Place, class Take>
  bool ReadParts(std::size_t want, threads::Team& team, Place place, Take take,
                 std::size_t* read) {
    const std::size_t parts = Parts(want);
    const WorkArray<std::size_t> got(parts);
    if (!got) return false;
    std::atomic<bool> failed{false};
    team.Run(parts, [&](std::size_t part, unsigned thread) {
      const std::size_t from = part * kReadPartBytes;
      const std::size_t length = std::min(kReadPartBytes, want - from);
      uint8_t* const into = place(part, thread);
      std::size_t& done = got.get()[part];
      done = 0;
      while (done < length) {
        const ssize_t n = pread(fd_, into + done, length - done,
                                at_ + static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed.store(true, std::memory_order_relaxed);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      if (failed.load(std::memory_order_relaxed)) return false;
      if (done > 0) take(part, thread, done);
      return true;
    });
    failed_ = failed.load();
    std::size_t total = 0;
    for (std::size_t part = 0; part < parts; ++part) {
      total += got.get()[part];
      if (got.get()[part] < kReadPartBytes) break;
    }
    at_ += static_cast<off_t>(total);
    *read = total;
    return true;
  }
  static std::size_t Parts(std::size_t want) {
    return (want + kReadPartBytes - 1) / kReadPartBytes;
  }
  bool failed() const { return failed_; }

 private:
  bool direct() const { return at_ >= 0; }
  std::FILE* file_;
  int fd_;
  off_t at_ = -1;
  bool failed_ = false;
};

template <int SampleBytes>
int16_t Decode(const uint8_t* in) {
  if constexpr (SampleBytes == 1)
    return static_cast<int16_t>(in[0] * 128);  // not re-centred: 128 gives 16384
  else
    return static_cast<int16_t>(LoadLe16(in));
}

// Stereo 16-bit frames split eight at a time (the compiler's own
// vectorising of Store is not enabled at -O2 and slower at -O3): each
// 32-bit frame gives its low half to the left trac and its high half to the
// right one. Answers the frames done; Store does the rest one by one. A mix
// adds to wrapped the sums that wrapped.
template <bool Mix>
struct SplitStereo {
  template <class Isa>
  ONDUL_SIMD_INLINE static std::size_t Run(const uint8_t* in, std::size_t frames, int16_t* left,
                                           int16_t* right, int64_t& wrapped) {
    using I16 = simd::Vector<int16_t, 8>;
    std::size_t i = 0;
    simd::KeptCounter<I16> counter;
    if constexpr (kSamplesInFileOrder) {
      for (; i + 8 <= frames; i += 8) {
        const I16 a = simd::Load<I16>(in + 4 * i), b = simd::Load<I16>(in + 4 * i + 16);
        I16 l = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
        I16 r = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
        if constexpr (Mix) {  // 16-bit lanes add with wrap-around, as WrapAdd does
          I16 kept_l, kept_r;
          l = simd::AddWrapping16<Isa>(l, simd::Load<I16>(left + i), &kept_l);
          r = simd::AddWrapping16<Isa>(r, simd::Load<I16>(right + i), &kept_r);
          counter.Add(kept_l, kept_r);
        }
        simd::Store(left + i, l);
        simd::Store(right + i, r);
      }
    }
    if constexpr (Mix) wrapped += counter.Wrapped();
    return i;
  }
};

// The other layouts mixed into the tracs a vector of frames at a time, as
// SplitStereo mixes its own: 16-bit mono, and 8-bit mono and stereo, whose
// bytes are widened and multiplied by 128 (a stereo frame read as one
// 16-bit lane, its left byte low). An 8-bit sample is 0 or more, so its sum
// wraps where it comes out below the trac's sample. Answers the frames done.
template <int SampleBytes, int Channels>
struct MixFrames {
  template <class Isa>
  ONDUL_SIMD_INLINE static std::size_t Run(const uint8_t* in, std::size_t frames, int16_t* left,
                                           int16_t* right, int64_t& wrapped) {
    constexpr std::size_t kLanes = 4 * Isa::kDoubles;
    using I16 = simd::Vector<int16_t, kLanes>;
    using U16 = simd::Vector<uint16_t, kLanes>;
    using Bytes = simd::Vector<uint8_t, kLanes>;
    std::size_t i = 0;
    simd::KeptCounter<I16> counter;
    simd::LaneCounter<I16> lanes;
    // x, 0 or more, added to the trac's samples at to.
    const auto add_bytes = [&](I16 x, int16_t* to) {
      const I16 y = simd::Load<I16>(to), sum = (I16)((U16)x + (U16)y);
      simd::Store(to, sum);
      return (I16)(sum < y);
    };
    if constexpr (kSamplesInFileOrder || (SampleBytes == 1 && Channels == 1)) {
      for (; i + kLanes <= frames; i += kLanes) {
        if constexpr (SampleBytes == 2) {
          I16 kept;
          simd::Store(left + i, simd::AddWrapping16<Isa>(simd::Load<I16>(in + 2 * i),
                                                         simd::Load<I16>(left + i), &kept));
          counter.Add(kept);
        } else if constexpr (Channels == 1) {
          const Bytes bytes = simd::Load<Bytes>(in + i);
          lanes.Add(add_bytes((I16)(__builtin_convertvector(bytes, U16) << 7), left + i));
        } else {
          const U16 both = simd::Load<U16>(in + 2 * i);
          lanes.Add(add_bytes((I16)((both & 0xFF) << 7), left + i),
                    add_bytes((I16)((both >> 1) & 0x7F80), right + i));
        }
      }
    }
    wrapped += SampleBytes == 2 ? counter.Wrapped() : lanes.Total();
    return i;
  }
};

std::size_t NoFramesSplit(const uint8_t*, std::size_t, int16_t*, int16_t*, int64_t&) { return 0; }

// Stereo frames built from two tracs eight at a time, as SplitStereo splits
// them; answers the frames done.
struct JoinStereo {
  template <class Isa>
  ONDUL_SIMD_INLINE static std::size_t Run(const int16_t* left, const int16_t* right,
                                           std::size_t frames, uint16_t* out) {
    using U16 = simd::Vector<uint16_t, 8>;
    std::size_t i = 0;
    if constexpr (kSamplesInFileOrder) {
      for (; i + 8 <= frames; i += 8) {
        const U16 l = simd::Load<U16>(left + i), r = simd::Load<U16>(right + i);
        simd::Store(out + 2 * i, __builtin_shufflevector(l, r, 0, 8, 1, 9, 2, 10, 3, 11));
        simd::Store(out + 2 * i + 8, __builtin_shufflevector(l, r, 4, 12, 5, 13, 6, 14, 7, 15));
      }
    }
    return i;
  }
};

std::size_t NoFramesJoined(const int16_t*, const int16_t*, std::size_t, uint16_t*) { return 0; }

// Adds to wrapped the samples a mix stored wrapped (none without Mix: every
// decoded sample is one).
template <int SampleBytes, int Channels, bool Mix>
void Store(const uint8_t* in, std::size_t frames, int16_t* const* out, int64_t& wrapped) {
  std::size_t i = 0;
  if constexpr (SampleBytes == 2 && Channels == 2)
    i = simd::Pick<SplitStereo<Mix>>(NoFramesSplit)(in, frames, out[0], out[1], wrapped);
  else if constexpr (Mix)
    i = simd::Pick<MixFrames<SampleBytes, Channels>>(NoFramesSplit)(in, frames, out[0],
                                                                    out[Channels - 1], wrapped);
  for (; i < frames; ++i)
    for (int c = 0; c < Channels; ++c) {
      const int16_t s = Decode<SampleBytes>(in + (i * Channels + c) * SampleBytes);
      out[c][i] = Mix ? WrapAdd(out[c][i], s, wrapped) : s;
    }
}

using StoreFn = void (*)(const uint8_t*, std::size_t, int16_t* const*, int64_t&);

template <int SampleBytes, int Channels>
StoreFn PickMode(Mode mode) {
  return mode == Mode::kMix ? Store<SampleBytes, Channels, true>
                            : Store<SampleBytes, Channels, false>;
}

StoreFn PickStore(int bits, bool stereo, Mode mode) {
  if (bits == 8) return stereo ? PickMode<1, 2>(mode) : PickMode<1, 1>(mode);
  if (bits == 16) return stereo ? PickMode<2, 2>(mode) : PickMode<2, 1>(mode);
  return nullptr;
}

// The team of a spread read of want bytes: no more threads than parts.
unsigned TeamFor(std::size_t want) {
  const std::size_t parts = Source::Parts(want);
  const unsigned count = std::min(threads::Count(), kReadThreads);
  return parts < count ? static_cast<unsigned>(parts) : count;
}

// Frames read in parts on several threads (Source::ReadParts), each part
// through a block of its thread's and stored into the tracs at the part's
// frames. False, with nothing read, when the blocks cannot be had.
bool ReadSpread(Source& source, std::size_t want, std::size_t frame_bytes, StoreFn store,
                IntoTracs tracs, int64_t& wrapped) {
  constexpr std::size_t kPageBytes = 4096;
  threads::Team team(TeamFor(want));
  const std::size_t parts = Source::Parts(want);
  const WorkArray<uint8_t> blocks(team.size() * kReadPartBytes + kPageBytes);
  const WorkArray<int64_t> part_wrapped(parts);
  if (!blocks || !part_wrapped) return false;
  // Page-aligned, as Block is.
  const auto at = reinterpret_cast<std::uintptr_t>(blocks.get());
  uint8_t* const first = blocks.get() + (kPageBytes - at % kPageBytes) % kPageBytes;
  for (std::size_t part = 0; part < parts; ++part) part_wrapped.get()[part] = 0;
  const std::size_t part_frames = kReadPartBytes / frame_bytes;
  std::size_t got = 0;
  const bool spread = source.ReadParts(
      want, team, [&](std::size_t, unsigned thread) { return first + thread * kReadPartBytes; },
      [&](std::size_t part, unsigned thread, std::size_t bytes) {
        uint8_t* const in = first + thread * kReadPartBytes;
        std::size_t whole = bytes / frame_bytes;
        if (bytes % frame_bytes != 0) {
          std::fill(in + bytes, in + (whole + 1) * frame_bytes, uint8_t{0xFF});
          ++whole;
        }
        const std::size_t to = part * part_frames;
        int16_t* const out[2] = {tracs.left + to,
                                 tracs.right != nullptr ? tracs.right + to : nullptr};
        store(in, whole, out, part_wrapped.get()[part]);
      },
      &got);
  if (!spread) return false;
  for (std::size_t part = 0; part < parts; ++part) wrapped += part_wrapped.get()[part];
  return true;
}

// 16-bit mono data over a trac whose samples are in file order: read
// straight from the file into the trac, with no copy in between.
DataStatus ReadStraight(Source& source, uint32_t frames, int16_t* trac) {
  auto* const bytes = reinterpret_cast<uint8_t*>(trac);
  const std::size_t want = std::size_t{frames} * 2;
  std::size_t got = 0;
  bool spread = false;
  if (source.Spreads(want)) {
    threads::Team team(TeamFor(want));
    spread = source.ReadParts(
        want, team, [&](std::size_t part, unsigned) { return bytes + part * kReadPartBytes; },
        [](std::size_t, unsigned, std::size_t) {}, &got);
  }
  if (!spread) got = source.Read(bytes, want);
  if (source.failed()) return DataStatus::kStreamFailed;
  if (got % 2 != 0) bytes[got] = 0xFF;  // the high byte the stream ended before
  return DataStatus::kDone;
}

}  // namespace

DataStatus ReadFrames(std::FILE* file, int bits, uint32_t frames, IntoTracs tracs, Mode mode,
                      int64_t& wrapped) {
  const bool stereo = tracs.right != nullptr;
  if (frames == 0) return DataStatus::kDone;
  Source source(file);
  if (kSamplesInFileOrder && bits == 16 && !stereo && mode == Mode::kOverwrite)
    return ReadStraight(source, frames, tracs.left);
  const std::size_t frame_bytes = ReadSampleBytes(bits) * (stereo ? 2 : 1);
  const StoreFn store = PickStore(bits, stereo, mode);
  const std::size_t all = std::size_t{frames} * frame_bytes;
  if (store != nullptr && source.Spreads(all) &&
      ReadSpread(source, all, frame_bytes, store, tracs, wrapped))
    return source.failed() ? DataStatus::kStreamFailed : DataStatus::kDone;
  Block block(frames, frame_bytes);
  uint8_t* const in = block.data();
  int16_t* out[2] = {tracs.left, tracs.right};
  uint32_t remaining = frames;
  while (remaining > 0) {
    // Whole frames only, so that a short read always means the stream ended
    // (or failed).
    const std::size_t want = std::min(block.frames(), std::size_t{remaining}) * frame_bytes;
    const std::size_t got = source.Read(in, want);
    if (source.failed()) return DataStatus::kStreamFailed;
    if (got == 0) break;
    if (store == nullptr) return DataStatus::kBadResolution;
    std::size_t whole = got / frame_bytes;
    if (got % frame_bytes != 0) {
      std::fill(in + got, in + (whole + 1) * frame_bytes, uint8_t{0xFF});
      ++whole;
    }
    store(in, whole, out, wrapped);
    out[0] += whole;
    if (stereo) out[1] += whole;
    remaining -= static_cast<uint32_t>(whole);
    if (got < want) break;
  }
  return DataStatus::kDone;
}

DataStatus WriteFrames(ByteSink& sink, FromTracs tracs, uint32_t frames) {
  const int16_t* const left = tracs.left;
  const int16_t* const right = tracs.right;
  // Mono data in file order goes straight from the trac to the file.
  if (kSamplesInFileOrder && right == nullptr)
    return sink.Write(left, std::size_t{frames} * 2) ? DataStatus::kDone
                                                     : DataStatus::kStreamFailed;
  const std::size_t channels = right != nullptr ? 2 : 1;
  Block block(frames, 2 * channels);
  auto* const out = reinterpret_cast<uint16_t*>(block.data());
  const auto join = simd::Pick<JoinStereo>(NoFramesJoined);
  for (uint32_t done = 0; done < frames;) {
    const std::size_t count = std::min(block.frames(), std::size_t{frames - done});
    if (right != nullptr) {
      for (std::size_t i = join(left + done, right + done, count, out); i < count; ++i) {
        out[2 * i] = SampleInFileOrder(left[done + i]);
        out[2 * i + 1] = SampleInFileOrder(right[done + i]);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) out[i] = SampleInFileOrder(left[done + i]);
    }
    if (!sink.Write(out, count * channels * 2)) return DataStatus::kStreamFailed;
    done += static_cast<uint32_t>(count);
  }
  return DataStatus::kDone;
}

}  // namespace ondul::wav
