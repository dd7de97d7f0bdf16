// The data chunk's frames between a stream and the samples of one or two
// tracs: sample i of each trac belongs to frame i.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ondul::wav {

enum class Mode { kOverwrite, kMix };

// The tracs a read stores into; a mono read has no right trac.
struct IntoTracs {
  int16_t* left = nullptr;
  int16_t* right = nullptr;
};

// The tracs a write takes its samples from; a mono write has no right trac.
struct FromTracs {
  const int16_t* left = nullptr;
  const int16_t* right = nullptr;
};

enum class DataStatus {
  kDone,
  kBadResolution,  // a read of data that is neither 8 nor 16 bits
  kStreamFailed,   // a read or write of the stream or of its file descriptor failed
};

// Data that is not moved straight between file and trac goes through one
// block of at most this size. A multiple of every frame size (1, 2 and 4
// bytes), so that a block holds whole frames. Large enough that the file
// system's cost per call is small beside the copying (64 KiB blocks made
// writing half as fast).
inline constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// A read of at least kSpreadReadBytes from a file that can be positioned
// runs on up to kReadThreads threads (threads::Count() at most), in parts
// of kReadPartBytes (a multiple of every frame size) each read at its own
// place: the tracs' new pages are then first touched, and zeroed by the
// system, on all of them at once. Measured on 15 cores, into new memory:
// 50 MB in 15 ms on 4 threads against 28 ms (quiet) to 48 ms (loaded) on
// one; more threads gained nothing more, and on a loaded machine starting
// them cost more than they saved below some 12 MB.
inline constexpr std::size_t kReadPartBytes = kBlockBytes;
inline constexpr std::size_t kSpreadReadBytes = 16 * kReadPartBytes;
inline constexpr unsigned kReadThreads = 4;

// Reads at most `frames` frames of `bits`-bit samples from the stream's
// position and stores (or, with kMix, adds with 16-bit wrap-around) them
// into the tracs, which must hold `frames` samples each. 8-bit samples are
// unsigned bytes times 128; 16-bit ones are signed, low byte first.
//
// Reading ends when the stream ends before the first byte of a frame. A frame
// the stream ends inside is completed with 0xFF bytes and is the last one.
// For a resolution other than 8 or 16 bits nothing is stored: kBadResolution
// once a first byte exists (no data, no complaint). A failed read answers
// kStreamFailed, with the frames before it stored (and, where the read was
// spread over threads, perhaps some after it).
//
// The result is the same as reading the stream one byte at a time, and the
// stream is left after the last byte read. The data is read from the
// stream's file descriptor when it has one that can be positioned (a
// regular file), from the stream otherwise. 16-bit mono data read over a
// trac on a little-endian host goes straight from the file into the trac;
// every other layout goes through one block (one per thread). The samples that a mix stored
// wrapped (their sum outside the 16-bit range) are added to wrapped; an
// overwrite wraps none.
DataStatus ReadFrames(std::FILE* file, int bits, uint32_t frames, IntoTracs tracs, Mode mode,
                      int64_t& wrapped);

// Where WriteFrames puts its bytes: the file of a write (WavOutput), or
// memory in a test.
class ByteSink {
 public:
  // False when the bytes could not all be written.
  virtual bool Write(const void* from, std::size_t bytes) = 0;

 protected:
  ~ByteSink() = default;
};

// Writes `frames` frames of 16-bit samples, low byte first: sample i of the
// left trac, then (for stereo) sample i of the right one. A failed write ends
// the writing with kStreamFailed. On a little-endian host mono data goes
// straight from the trac; stereo goes through one block.
DataStatus WriteFrames(ByteSink& sink, FromTracs tracs, uint32_t frames);

}  // namespace ondul::wav
