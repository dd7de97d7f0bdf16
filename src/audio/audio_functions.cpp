// WavQueryAudio, WavImport and WavExport: sound files of any format that
// libsndfile reads or writes, beside the fixed-header WAV functions.
// Argument checks in order, then one call of the import or export.
#include <sndfile.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "audio/audio_export.h"
#include "audio/audio_format.h"
#include "audio/audio_import.h"
#include "audio/library_headroom.h"
#include "frame/check_trac.h"
#include "audio/dither.h"
#include "core/headroom.h"
#include "core/sample.h"
#include "core/work_memory.h"

namespace ondul {
namespace {

// ErrorCodes 120, 121, 122, 125 and 126 are answered as a status (WavImport:
// negated) after a block that names the file and the reason; 123 and 124
// refuse the call, and so does 107, for work memory that cannot be had (in a
// block that names no function, as every work-memory report does). The
// layer's memory is all work memory: file names are the arguments' own
// characters, reasons are held in place.
constexpr unsigned kOpenFailed = Number(ErrorCode::kAudioNotOpened);
constexpr unsigned kBadChannels = Number(ErrorCode::kInvalidChannelChoice);

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SoundFile = std::unique_ptr<SNDFILE, SndfileCloser>;

// The error block, then the line that names the file and the reason.
void ReportFile(unsigned fn, unsigned code, const char* name, const char* reason) {
  ReportError(fn, static_cast<ErrorCode>(code));
  std::printf("       %s: %s\n", name, reason);
}

unsigned RefuseForMemory() { return Refuse(kNoFunction, ErrorCode::kWorkMemoryNotAllocated); }

unsigned AnswerNumber(Result& result, long long value) {
  result.format("%lld", value);
  return kAccepted;
}

// Opens argument 0 with libsndfile, its name into *name; null after the
// report of a failure (a name with a zero byte is reported as empty).
SoundFile Open(const Args& args, int mode, SF_INFO* info, unsigned fn, const char** name) {
  const char* text = ReadFileName(args, 0);
  *name = text != nullptr ? text : "";
  if (text == nullptr) {
    ReportFile(fn, kOpenFailed, *name, "the name holds a zero byte");
    return nullptr;
  }
  SoundFile file(sf_open(text, mode, info));
  if (!file) ReportFile(fn, kOpenFailed, *name, sf_strerror(nullptr));
  return file;
}

// A trac pointer that may be left out or empty: false after ErrorCode 4.
bool ReadOptionalPointer(const Args& args, unsigned index, unsigned fn, bool* given, int32_t* out) {
  *given = args.length(index) > 0;
  return !*given || ReadPointerArg(args, index, fn, out);
}

}  // namespace

unsigned fn::WavQueryAudio(const Args& args, Result& result, unsigned fn) {
  const Headroom decoder_room(HeadroomFor(audio::DecoderNeed()));
  if (!decoder_room) return RefuseForMemory();
  SF_INFO info{};
  const char* name = nullptr;
  const SoundFile file = Open(args, SFM_READ, &info, fn, &name);
  if (!file) return AnswerNumber(result, kOpenFailed);
  int64_t frames = 0;
  if (!audio::CountFrames(file.get(), info.frames, info.format, info.channels, &frames))
    return RefuseForMemory();
  result.format("%d %d %d %" PRId64 " %" PRId64 " %s %s", info.channels, info.samplerate,
                audio::EncodingBits(info.format), frames,
                audio::FramesAtTracRate(frames, info.samplerate), audio::ContainerName(info.format),
                audio::EncodingName(info.format));
  return kAccepted;
}

unsigned fn::WavImport(const Args& args, Result& result, unsigned fn) {
  int32_t left = 0, right = 0;
  bool two_tracs = false;
  if (!ReadPointerArg(args, 1, fn, &left)) return kRefused;
  if (!ReadOptionalPointer(args, 2, fn, &two_tracs, &right)) return kRefused;
  audio::ImportOptions options;
  if (!audio::ParseImportOptions(args.text(3), &options))
    return Refuse(fn, ErrorCode::kInvalidImportOption);

  const Headroom decoder_room(HeadroomFor(audio::DecoderNeed()));
  if (!decoder_room) return RefuseForMemory();
  SF_INFO info{};
  const char* name = nullptr;
  const SoundFile file = Open(args, SFM_READ, &info, fn, &name);
  if (!file) return AnswerNumber(result, -static_cast<long long>(kOpenFailed));
  audio::ChannelPlan plan;
  audio::Reason reason;
  if (!audio::PlanChannels(info.channels, options, two_tracs, &plan, &reason)) {
    ReportFile(fn, kBadChannels, name, reason.text());
    return AnswerNumber(result, -static_cast<long long>(kBadChannels));
  }

  // Where the header's count is exact, both tracs must hold the whole
  // import before a sample is decoded. Otherwise the decoding shows the
  // count: it goes at most one frame past the smaller trac's room, and an
  // import that does not fit is refused before a trac is touched.
  const bool counted = audio::HeaderCountIsExact(info.format);
  const int64_t frames = audio::FramesAtTracRate(info.frames, info.samplerate);
  if (counted && frames > INT32_MAX) return Refuse(fn, ErrorCode::kInsufficientTracSize);
  const int32_t n = counted ? static_cast<int32_t>(frames) : 1;
  const Run to_left = CheckTrac(left, n, fn);
  if (!to_left) return kRefused;
  Run to_right;
  if (two_tracs && !(to_right = CheckTrac(right, n, fn))) return kRefused;
  const uint32_t room = two_tracs ? std::min(to_left.room, to_right.room) : to_left.room;
  const int64_t capacity = counted ? frames : int64_t{room} + 1;

  // Decoded aside, so that a file that fails halfway leaves the tracs as
  // they were.
  const auto k = static_cast<std::size_t>(plan.out_channels());
  const std::size_t samples = static_cast<std::size_t>(capacity) * k;
  const WorkArray<int16_t> decoded(samples);
  if (!decoded) return RefuseForMemory();
  audio::DitherState dither;
  int64_t stored = 0;
  const audio::SourceInfo source{info.channels, info.samplerate, info.format,
                                 counted ? info.frames : -1};
  const unsigned status = audio::DecodeAudio(file.get(), source, plan, options.rounding, dither,
                                             {decoded.get(), samples}, &stored, &reason);
  if (status == audio::kNoWorkMemory) return RefuseForMemory();
  if (status != 0) {
    ReportFile(fn, status, name, reason.text());
    return AnswerNumber(result, -static_cast<long long>(status));
  }
  if (stored > int64_t{room}) return Refuse(fn, ErrorCode::kInsufficientTracSize);
  const auto m = static_cast<std::size_t>(stored);
  for (std::size_t i = 0; i < m; ++i) to_left.first[i] = decoded.get()[i * k];
  if (two_tracs)
    for (std::size_t i = 0; i < m; ++i) to_right.first[i] = decoded.get()[i * k + k - 1];
  return AnswerNumber(result, stored);
}

unsigned fn::WavExport(const Args& args, Result& result, unsigned fn) {
  int32_t left = 0, right = 0, n = 0;
  bool stereo = false;
  if (!ReadPointerArg(args, 1, fn, &left)) return kRefused;
  if (!ReadOptionalPointer(args, 2, fn, &stereo, &right)) return kRefused;
  if (!ReadLengthArg(args, 3, fn, ErrorCode::kInvalidSampleCount, &n)) return kRefused;
  const char* text = ReadFileName(args, 0);
  const char* name = text != nullptr ? text : args.text(0);
  if (text == nullptr) {
    ReportFile(fn, kOpenFailed, name, "the name holds a zero byte");
    return AnswerNumber(result, kOpenFailed);
  }
  int format = audio::ExportFormatForName(name);
  if (args.length(4) > 0) {
    const std::optional<int> chosen = audio::ExportFormatForKeyword(args.text(4));
    if (!chosen) return Refuse(fn, ErrorCode::kInvalidAudioFormat);
    format = *chosen;
  }
  // The tracs are checked before the file is touched.
  const Run from_left = CheckTrac(left, n, fn);
  if (!from_left) return kRefused;
  Run from_right;
  if (stereo && !(from_right = CheckTrac(right, n, fn))) return kRefused;
  // The block the frames go through, before the file is made.
  const audio::ExportBlock block(format, stereo ? 2 : 1);
  if (!block) return RefuseForMemory();

  SF_INFO info{};
  info.samplerate = kSampleRateInt;
  info.channels = stereo ? 2 : 1;
  info.format = format;
  SoundFile file(sf_open(name, SFM_WRITE, &info));
  if (!file) {
    ReportFile(fn, kOpenFailed, name, sf_strerror(nullptr));
    return AnswerNumber(result, kOpenFailed);
  }
  audio::Reason reason;
  unsigned status =
      audio::WriteAudio(file.get(), format, from_left.samples(n),
                        stereo ? from_right.samples(n) : std::span<int16_t>{}, block, &reason);
  // Closing is where coded formats write their last blocks.
  const int closed = sf_close(file.release());
  if (status == 0 && closed != 0) {
    status = audio::kWriteFailed;
    reason.Set(sf_error_number(closed));
  }
  if (status != 0) ReportFile(fn, status, name, reason.text());
  return AnswerNumber(result, status);
}

}  // namespace ondul
