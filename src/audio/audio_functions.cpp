// WavQueryAudio, WavImport and WavExport: sound files of any format that
// libsndfile reads or writes, beside the fixed-header WAV functions.
// Argument checks in order, then one call of the import or export.
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "audio/audio_export.h"
#include "audio/audio_format.h"
#include "audio/audio_import.h"
#include "frame/check_trac.h"
#include "audio/dither.h"
#include "core/sample.h"
#include "core/work_memory.h"

namespace ondul {
namespace {

// ErrorCodes 120, 121, 122, 125 and 126 are answered as a status (WavImport:
// negated) after a block that names the file and the reason; 123 and 124
// refuse the call.
constexpr unsigned kOpenFailed = Number(ErrorCode::kAudioNotOpened);
constexpr unsigned kBadChannels = Number(ErrorCode::kInvalidChannelChoice);

// The decoders under libsndfile may print notes on the standard error
// stream (mpg123 does, on a damaged MP3 frame); the family prints nothing
// there. While any sound-file call runs, the stream goes to /dev/null. The
// stream is the process's: calls on several interpreter threads share one
// redirection, made by the first to start and undone by the last to end, so
// that no call ever restores another's /dev/null as the stream.
class QuietStderr {
 public:
  QuietStderr() {
    const std::lock_guard<std::mutex> hold(Lock());
    if (Callers()++ > 0) return;
    std::fflush(stderr);
    Saved() = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Saved() >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    const std::lock_guard<std::mutex> hold(Lock());
    if (--Callers() > 0) return;
    std::fflush(stderr);
    if (Saved() < 0) return;
    ::dup2(Saved(), STDERR_FILENO);
    ::close(Saved());
    Saved() = -1;
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static unsigned& Callers() {
    static unsigned callers = 0;
    return callers;
  }
  static int& Saved() {
    static int saved = -1;
    return saved;
  }
};

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SoundFile = std::unique_ptr<SNDFILE, SndfileCloser>;

// The error block, then the line that names the file and the reason.
void ReportFile(unsigned fn, unsigned code, const std::string& name, const std::string& reason) {
  ReportError(fn, static_cast<ErrorCode>(code));
  std::printf("       %s: %s\n", name.c_str(), reason.c_str());
}

unsigned AnswerNumber(Result& result, long long value) {
  result.format("%lld", value);
  return kAccepted;
}

// Opens argument 0 with libsndfile; null after the report of a failure.
SoundFile Open(const Args& args, int mode, SF_INFO* info, unsigned fn, std::string* name) {
  const char* text = ReadFileName(args, 0);
  if (text == nullptr) {
    ReportFile(fn, kOpenFailed, *name, "the name holds a zero byte");
    return nullptr;
  }
  name->assign(text);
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
  const QuietStderr quiet;
  SF_INFO info{};
  std::string name;
  const SoundFile file = Open(args, SFM_READ, &info, fn, &name);
  if (!file) return AnswerNumber(result, kOpenFailed);
  const int64_t frames = audio::CountFrames(file.get(), info.frames, info.format, info.channels);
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
  const QuietStderr quiet;

  SF_INFO info{};
  std::string name;
  const SoundFile file = Open(args, SFM_READ, &info, fn, &name);
  if (!file) return AnswerNumber(result, -static_cast<long long>(kOpenFailed));
  audio::ChannelPlan plan;
  std::string reason;
  if (!audio::PlanChannels(info.channels, options, two_tracs, &plan, &reason)) {
    ReportFile(fn, kBadChannels, name, reason);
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
  if (!decoded) return Refuse(fn, ErrorCode::kWorkMemoryNotAllocated);
  audio::DitherState dither;
  int64_t stored = 0;
  const audio::SourceInfo source{info.channels, info.samplerate, info.format,
                                 counted ? info.frames : -1};
  const unsigned status = audio::DecodeAudio(file.get(), source, plan, options.rounding, dither,
                                             {decoded.get(), samples}, &stored, &reason);
  if (status != 0) {
    ReportFile(fn, status, name, reason);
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
  const std::string name = text != nullptr ? text : args.text(0);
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

  const QuietStderr quiet;
  SF_INFO info{};
  info.samplerate = kSampleRateInt;
  info.channels = stereo ? 2 : 1;
  info.format = format;
  SoundFile file(sf_open(name.c_str(), SFM_WRITE, &info));
  if (!file) {
    ReportFile(fn, kOpenFailed, name, sf_strerror(nullptr));
    return AnswerNumber(result, kOpenFailed);
  }
  std::string reason;
  unsigned status =
      audio::WriteAudio(file.get(), format, from_left.samples(n),
                        stereo ? from_right.samples(n) : std::span<int16_t>{}, &reason);
  // Closing is where coded formats write their last blocks.
  const int closed = sf_close(file.release());
  if (status == 0 && closed != 0) {
    status = audio::kWriteFailed;
    reason = sf_error_number(closed);
  }
  if (status != 0) ReportFile(fn, status, name, reason);
  return AnswerNumber(result, status);
}

}  // namespace ondul
