// WavQueryAudio, WavImport and WavExport: sound files of any format that
// libsndfile reads or writes, beside the fixed-header WAV functions.
// Argument checks in order, then one call of the import or export.
#include <sndfile.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "audio/audio_export.h"
#include "audio/audio_format.h"
#include "audio/audio_import.h"
#include "audio/dither.h"
#include "audio/export_options.h"
#include "audio/frame_checks.h"
#include "audio/library_headroom.h"
#include "audio/sound_file.h"
#include "core/headroom.h"
#include "core/sample.h"
#include "core/work_memory.h"
#include "frame/check_trac.h"
#include "frame/overflow_count.h"
#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"

namespace ondul {
namespace {

// ErrorCodes 120, 121, 122, 125 and 126 are answered as a status (WavImport:
// negated) after a block that names the file and the reason; 123, 124 and
// 127 (after a line with the refused option and the reason) refuse the
// call, and so does 107, for work memory that cannot be had (in a block
// that names no function, as every work-memory report does). The
// layer's memory is all work memory: file names are the arguments' own
// characters, reasons are held in place.
using audio::kOpenFailed;
using audio::kResamplerFailed;
constexpr unsigned kBadChannels = Number(ErrorCode::kInvalidChannelChoice);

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

// Opens argument 0 for reading, its name into *name: 0, or the status of
// the failure after its report (a name with a zero byte is reported as
// empty): kOpenFailed, or read_failure when a read failed on the way.
unsigned Open(const Args& args, audio::SourceFile* file, SF_INFO* info, unsigned fn,
              unsigned read_failure, const char** name) {
  const char* text = ReadFileName(args, 0);
  *name = text != nullptr ? text : "";
  if (text == nullptr) {
    ReportFile(fn, kOpenFailed, *name, "the name holds a zero byte");
    return kOpenFailed;
  }
  audio::Reason reason;
  unsigned status = file->Open(text, info, &reason);
  if (status == audio::kReadFailed) status = read_failure;
  if (status != 0) ReportFile(fn, status, *name, reason.text());
  return status;
}

// A trac pointer that may be left out or empty: false after ErrorCode 4.
bool ReadOptionalPointer(const Args& args, unsigned index, unsigned fn, bool* given, int32_t* out) {
  *given = args.length(index) > 0;
  return !*given || ReadPointerArg(args, index, fn, out);
}

}  // namespace

// The query has one failure status, 120, whatever went wrong with the file.
unsigned fn::WavQueryAudio(const Args& args, Result& result, unsigned fn) {
  const Headroom decoder_room(HeadroomFor(audio::DecoderNeed()));
  if (!decoder_room) return RefuseForMemory();
  SF_INFO info{};
  const char* name = nullptr;
  audio::SourceFile file;
  if (Open(args, &file, &info, fn, kOpenFailed, &name) != 0)
    return AnswerNumber(result, kOpenFailed);
  int64_t frames = 0;
  if (!audio::CountFrames(file.get(), info.frames, info.format, info.channels, &frames))
    return RefuseForMemory();
  audio::Reason reason;
  if (file.ReadStatus(&reason) != 0 ||
      !audio::CountFitsTheFile(frames, info.format, info.channels, file.Size(), &reason)) {
    ReportFile(fn, kOpenFailed, name, reason.text());
    return AnswerNumber(result, kOpenFailed);
  }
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
  audio::SourceFile file;
  if (const unsigned status = Open(args, &file, &info, fn, audio::kReadFailed, &name))
    return AnswerNumber(result, -static_cast<long long>(status));
  audio::Reason reason;
  if (!audio::CountFitsTheFile(info.frames, info.format, info.channels, file.Size(), &reason) ||
      !audio::DataHoldsWhatTheHeaderAnnounces(file.get(), info.frames, &reason)) {
    ReportFile(fn, audio::kReadFailed, name, reason.text());
    return AnswerNumber(result, -static_cast<long long>(audio::kReadFailed));
  }
  audio::ChannelPlan plan;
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
  int64_t stored = 0, clipped = 0;
  const audio::SourceInfo source{info.channels, info.samplerate, info.format,
                                 counted ? info.frames : -1};
  unsigned status = audio::DecodeAudio(file.get(), source, plan, options.rounding, dither,
                                       {decoded.get(), samples}, &stored, &clipped, &reason);
  if (status == audio::kNoWorkMemory) return RefuseForMemory();
  // A failed read ends the data early, whatever the decoder made of it.
  if (const unsigned failed = file.ReadStatus(&reason)) status = failed;
  if (status != 0) {
    ReportFile(fn, status, name, reason.text());
    return AnswerNumber(result, -static_cast<long long>(status));
  }
  if (stored > int64_t{room}) return Refuse(fn, ErrorCode::kInsufficientTracSize);
  const auto m = static_cast<std::size_t>(stored);
  for (std::size_t i = 0; i < m; ++i) to_left.first[i] = decoded.get()[i * k];
  if (two_tracs)
    for (std::size_t i = 0; i < m; ++i) to_right.first[i] = decoded.get()[i * k + k - 1];
  // One channel into two tracs stores each clipped sample twice.
  SetOverflows(two_tracs && k == 1 ? 2 * clipped : clipped);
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
  // A format word chooses; else the extension, and a name with neither is
  // refused rather than given a format it does not name.
  const std::optional<int> chosen = args.length(4) > 0 ? audio::ExportFormatForKeyword(args.text(4))
                                                       : audio::ExportFormatForName(name);
  if (!chosen) return Refuse(fn, ErrorCode::kInvalidAudioFormat);
  const int format = *chosen;
  audio::ExportOptions options;
  audio::Reason refused;
  if (!audio::ParseExportOptions(args.text(5), format, &options, &refused)) {
    ReportError(fn, ErrorCode::kInvalidExportOption);
    std::printf("       %s\n", refused.text());
    return kRefused;
  }
  // The tracs are checked before the file is touched.
  const Run from_left = CheckTrac(left, n, fn);
  if (!from_left) return kRefused;
  Run from_right;
  if (stereo && !(from_right = CheckTrac(right, n, fn))) return kRefused;
  // The block the frames go through, and the resampler of a format written
  // at another rate, before the file is made.
  const int channels = stereo ? 2 : 1;
  const audio::ExportBlock block(format, channels);
  if (!block) return RefuseForMemory();
  const int rate = audio::ExportRate(format);
  audio::Reason reason;
  audio::RateConverter converter;
  if (rate != kSampleRateInt && !converter.Start(kSampleRateInt, rate, channels, &reason)) {
    ReportFile(fn, kResamplerFailed, name, reason.text());
    return AnswerNumber(result, kResamplerFailed);
  }

  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  audio::TargetFile file;
  unsigned status = file.Open(name, &info, &reason);
  // The encoder's settings, before its first frame.
  if (status == 0 && !audio::ApplyExportOptions(file.get(), format, options, &reason))
    status = kOpenFailed;
  if (status == 0) {
    status = audio::WriteAudio(file.get(), format, from_left.samples(n),
                               stereo ? from_right.samples(n) : std::span<int16_t>{}, block,
                               &converter, &reason);
    // Closing is where coded formats write their last blocks; the file takes
    // the target's place only when every write succeeded.
    status = file.Close(status, &reason);
  }
  if (status != 0) ReportFile(fn, status, name, reason.text());
  return AnswerNumber(result, status);
}

}  // namespace ondul
