// The import of a sound file that libsndfile reads, at 16 bits and 44100 Hz:
// the choice of channels, the options, and the decoding itself.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/error_code.h"
#include "audio/dither.h"
#include "audio/reason.h"

struct sf_private_tag;  // libsndfile's SNDFILE

namespace ondul::audio {

// What WavImport's options argument chooses: blank-separated words,
// NODITHER (round instead of dither) and CHANNELS=n or CHANNELS=n,m (the
// file's channels to read, counted from 1).
struct ImportOptions {
  Rounding rounding = Rounding::kDither;
  int chosen[2] = {0, 0};
  int chosen_count = 0;
};

// False for an empty word list item that is none of the words above, or a
// CHANNELS= that is not one or two whole numbers from 1.
bool ParseImportOptions(std::string_view text, ImportOptions* out);

// The channels of the file that are read, and how they reach the tracs.
struct ChannelPlan {
  int picks[2] = {0, 1};  // from 0
  int picked = 1;         // 1 or 2
  bool mix = false;       // the two picks are averaged into one trac
  int out_channels() const { return mix ? 1 : picked; }
};

// A file of one or two channels is read whole, unless the options choose;
// a file of more channels must be given CHANNELS=. Two channels read into
// one trac are mixed down. False, with the reason, for a channel the file
// does not have or a choice that is missing.
bool PlanChannels(int file_channels, const ImportOptions& options, bool two_tracs,
                  ChannelPlan* plan, Reason* reason);

// The open file as libsndfile describes it.
struct SourceInfo {
  int channels = 0;
  int rate = 0;
  int format = 0;  // SF_FORMAT_* container | encoding
  // The header's frame count where it is exact (HeaderCountIsExact), else
  // -1. A file that decodes to fewer frames is damaged: some decoders (FLAC)
  // stop at a broken frame without reporting an error.
  int64_t frames = -1;
};

// The frames of the file into *frames: its header's count where that is
// exact, else the frames it decodes to (the file is read to its end to count
// them, through a block of work memory). False when that block cannot be had.
bool CountFrames(sf_private_tag* file, int64_t header_frames, int format, int channels,
                 int64_t* frames);

// True when the import copies the samples as they are: 8- or 16-bit PCM at
// 44100 Hz, not mixed.
bool CopiesExactly(const SourceInfo& info, const ChannelPlan& plan);

// Decodes the file from its first frame into out, plan.out_channels()
// samples a frame, interleaved, at 44100 Hz and 16 bits: copied exactly
// when CopiesExactly, else converted to floating point, resampled with
// libsoxr at high quality when the rate differs, and reduced with rounding.
// Stores at most out.size() / out_channels frames and gives their number in
// *frames, and in *clipped how many of their samples the reduction clipped
// (ReduceTo16; none when copied). Returns 0, or the status of a failure (kReadFailed,
// kResamplerFailed) with libsndfile's or libsoxr's reason; kReadFailed too
// when the data ends before the frames the header announces. Its blocks are
// work memory, obtained before a frame is read: kNoWorkMemory, with nothing
// read or stored, when they cannot be had.
inline constexpr unsigned kReadFailed = Number(ErrorCode::kAudioNotRead);
inline constexpr unsigned kResamplerFailed = Number(ErrorCode::kResamplerFailed);
inline constexpr unsigned kNoWorkMemory = Number(ErrorCode::kWorkMemoryNotAllocated);
unsigned DecodeAudio(sf_private_tag* file, const SourceInfo& info, const ChannelPlan& plan,
                     Rounding rounding, DitherState& dither, std::span<int16_t> out,
                     int64_t* frames, int64_t* clipped, Reason* reason);

}  // namespace ondul::audio
