#include "audio/audio_import.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <memory>

#include "audio/audio_format.h"
#include "audio/library_headroom.h"
#include "core/headroom.h"
#include "core/sample.h"
#include "core/work_memory.h"

namespace ondul::audio {
namespace {

// Frames decoded per step, and room for the resampler's output of one
// step: memory stays small whatever the length of the file.
constexpr int64_t kBlockFrames = 16384;
constexpr std::size_t kOutFrames = 65536;
// Floating-point samples from libsndfile have full scale 1.0.
constexpr float kScale16 = 32768.0f;

bool ParseChannelList(std::string_view list, ImportOptions* out) {
  out->chosen_count = 0;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    int value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || ec != std::errc() || end != item.data() + item.size() || value < 1 ||
        out->chosen_count == 2)
      return false;
    out->chosen[out->chosen_count++] = value;
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

struct SoxrDeleter {
  void operator()(soxr_t s) const { soxr_delete(s); }
};
using Resampler = std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrDeleter>;

// Reduces converted frames and appends them to the output, up to its end,
// counting the samples it clipped. The counts of the last kTail frames are
// also kept one by one, so that the frames the decoding drops at its end
// (the resampler's frame or so beyond the rate's ratio) leave the count.
struct Sink {
  static constexpr int64_t kTail = 64;
  std::span<int16_t> out;
  int channels;
  Rounding rounding;
  DitherState& dither;
  int64_t stored = 0;
  int64_t clipped = 0;
  int64_t tail[kTail] = {};  // the count of frame f at f % kTail

  int64_t capacity() const { return static_cast<int64_t>(out.size()) / channels; }
  bool full() const { return stored >= capacity(); }
  void Put(const float* samples, int64_t frames) {
    const int64_t n = std::min(frames, capacity() - stored);
    if (n <= 0) return;
    const int64_t bulk = std::max<int64_t>(n - kTail, 0);
    clipped += Reduce(samples, 0, bulk);
    for (int64_t f = bulk; f < n; ++f) {
      const int64_t c = Reduce(samples, f, f + 1);
      tail[(stored + f) % kTail] = c;
      clipped += c;
    }
    stored += n;
  }
  // Frames from to to of the samples, the next to store from stored on.
  int64_t Reduce(const float* samples, int64_t from, int64_t to) {
    const auto at = static_cast<std::size_t>(from * channels);
    const auto count = static_cast<std::size_t>((to - from) * channels);
    return ReduceTo16({samples + at, count},
                      out.subspan(static_cast<std::size_t>(stored * channels) + at, count),
                      rounding, dither);
  }
  // The samples clipped in the first frames stored (no fewer than stored
  // less kTail).
  int64_t ClippedIn(int64_t frames) const {
    int64_t count = clipped;
    for (int64_t f = std::max(frames, stored - kTail); f < stored; ++f) count -= tail[f % kTail];
    return count;
  }
};

// The status of a decoding that read frames_read frames to the end.
unsigned EndOfData(SNDFILE* file, const SourceInfo& info, int64_t frames_read, Reason* reason) {
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    reason->Sndfile(sf_error(file));
    return kReadFailed;
  }
  if (info.frames >= 0 && frames_read < info.frames) {
    reason->Format("the data ends after %" PRId64 " of %" PRId64 " frames", frames_read,
                   info.frames);
    return kReadFailed;
  }
  return 0;
}

unsigned CopyExact(SNDFILE* file, const SourceInfo& info, const ChannelPlan& plan,
                   std::span<int16_t> out, int64_t* frames, Reason* reason) {
  const int c = info.channels, k = plan.out_channels();
  const int64_t capacity = static_cast<int64_t>(out.size()) / k;
  // Every channel in its own order: the frames are read straight into out.
  const bool as_is = k == c && plan.picks[0] == 0 && (k == 1 || plan.picks[1] == 1);
  WorkArray<int16_t> block;
  if (!as_is) {
    block = WorkArray<int16_t>(static_cast<std::size_t>(kBlockFrames * c));
    if (!block) return kNoWorkMemory;
  }
  int64_t stored = 0;
  while (stored < capacity) {
    int16_t* to = out.data() + stored * k;
    const sf_count_t got =
        sf_readf_short(file, as_is ? to : block.get(), std::min(kBlockFrames, capacity - stored));
    if (got <= 0) break;
    if (!as_is)
      for (sf_count_t i = 0; i < got; ++i)
        for (int j = 0; j < k; ++j)
          *to++ = block.get()[static_cast<std::size_t>(i * c + plan.picks[j])];
    stored += got;
  }
  *frames = stored;
  // A full output means the header's count was reached (it sized the output).
  return stored < capacity ? EndOfData(file, info, stored, reason) : 0;
}

}  // namespace

bool ParseImportOptions(std::string_view text, ImportOptions* out) {
  *out = ImportOptions{};
  constexpr std::string_view kBlanks = " \t";
  constexpr std::string_view kChannels = "CHANNELS=";
  while (true) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return true;
    text.remove_prefix(start);
    const std::string_view word = text.substr(0, text.find_first_of(kBlanks));
    text.remove_prefix(word.size());
    if (word == "NODITHER") {
      out->rounding = Rounding::kNearest;
    } else if (word.starts_with(kChannels)) {
      if (!ParseChannelList(word.substr(kChannels.size()), out)) return false;
    } else {
      return false;
    }
  }
}

bool PlanChannels(int file_channels, const ImportOptions& options, bool two_tracs,
                  ChannelPlan* plan, Reason* reason) {
  const char* plural = file_channels == 1 ? "" : "s";
  if (options.chosen_count > 0) {
    for (int i = 0; i < options.chosen_count; ++i) {
      if (options.chosen[i] > file_channels) {
        reason->Format("no channel %d in a file of %d channel%s", options.chosen[i], file_channels,
                       plural);
        return false;
      }
      plan->picks[i] = options.chosen[i] - 1;
    }
    plan->picked = options.chosen_count;
  } else if (file_channels == 1 || file_channels == 2) {
    plan->picks[0] = 0;
    plan->picks[1] = 1;
    plan->picked = file_channels;
  } else {
    reason->Format("%d channel%s: choose one or two with CHANNELS=n or CHANNELS=n,m",
                   file_channels, plural);
    return false;
  }
  plan->mix = plan->picked == 2 && !two_tracs;
  return true;
}

bool CountFrames(SNDFILE* file, int64_t header_frames, int format, int channels,
                 int64_t* frames) {
  *frames = header_frames;
  if (HeaderCountIsExact(format) || channels <= 0) return true;
  const WorkArray<int16_t> block(static_cast<std::size_t>(kBlockFrames * channels));
  if (!block) return false;
  *frames = 0;
  for (sf_count_t got; (got = sf_readf_short(file, block.get(), kBlockFrames)) > 0;) *frames += got;
  return true;
}

bool CopiesExactly(const SourceInfo& info, const ChannelPlan& plan) {
  return info.rate == kSampleRateInt && IsExactIn16Bits(info.format) && !plan.mix;
}

unsigned DecodeAudio(SNDFILE* file, const SourceInfo& info, const ChannelPlan& plan,
                     Rounding rounding, DitherState& dither, std::span<int16_t> out,
                     int64_t* frames, int64_t* clipped, Reason* reason) {
  *frames = 0;
  *clipped = 0;
  if (CopiesExactly(info, plan)) return CopyExact(file, info, plan, out, frames, reason);

  const int c = info.channels, k = plan.out_channels();
  const bool resampled_rate = info.rate != kSampleRateInt;
  const WorkArray<float> block(static_cast<std::size_t>(kBlockFrames * c));
  const WorkArray<float> chosen(static_cast<std::size_t>(kBlockFrames * k));
  WorkArray<float> resampled;
  if (resampled_rate) resampled = WorkArray<float>(kOutFrames * static_cast<std::size_t>(k));
  if (!block || !chosen || (resampled_rate && !resampled)) return kNoWorkMemory;
  Resampler resampler;
  // libsoxr's memory, which it does not all check, sure before it is made.
  const Headroom room(resampled_rate ? HeadroomFor(ResamplerNeed(info.rate, k)) : 0);
  if (!room) return kNoWorkMemory;
  if (resampled_rate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    resampler.reset(soxr_create(info.rate, kSampleRateInt, static_cast<unsigned>(k), &error, &io,
                                &quality, &runtime));
    if (error != nullptr || !resampler) {
      reason->Set(error != nullptr ? error : "the resampler could not be made");
      return kResamplerFailed;
    }
  }

  Sink sink{out, k, rounding, dither};
  int64_t read = 0;
  bool whole = false;  // read to the end, not stopped by a full output
  while (!sink.full()) {
    const sf_count_t got = sf_readf_float(file, block.get(), kBlockFrames);
    if (got <= 0) {
      whole = true;
      break;
    }
    read += got;
    // The chosen channels at 16-bit scale; two into one are averaged.
    float* to = chosen.get();
    const float* from = block.get();
    if (plan.mix) {
      const float half = kScale16 * 0.5f;
      for (sf_count_t i = 0; i < got; ++i, from += c)
        *to++ = (from[plan.picks[0]] + from[plan.picks[1]]) * half;
    } else {
      for (sf_count_t i = 0; i < got; ++i, from += c)
        for (int j = 0; j < k; ++j) *to++ = from[plan.picks[j]] * kScale16;
    }
    if (!resampler) {
      sink.Put(chosen.get(), got);
      continue;
    }
    const float* in = chosen.get();
    std::size_t left = static_cast<std::size_t>(got);
    while (left > 0 && !sink.full()) {
      std::size_t used = 0, made = 0;
      if (soxr_error_t e =
              soxr_process(resampler.get(), in, left, &used, resampled.get(), kOutFrames, &made)) {
        reason->Set(e);
        return kResamplerFailed;
      }
      sink.Put(resampled.get(), static_cast<int64_t>(made));
      if (used == 0 && made == 0) break;
      in += used * static_cast<std::size_t>(k);
      left -= used;
    }
  }
  if (whole) {
    if (const unsigned status = EndOfData(file, info, read, reason)) return status;
  }
  int64_t expected = read;
  if (resampler) {
    // The resampler's delayed output: it ends once it gives nothing more.
    while (!sink.full()) {
      std::size_t made = 0;
      if (soxr_error_t e = soxr_process(resampler.get(), nullptr, 0, nullptr, resampled.get(),
                                        kOutFrames, &made)) {
        reason->Set(e);
        return kResamplerFailed;
      }
      if (made == 0) break;
      sink.Put(resampled.get(), static_cast<int64_t>(made));
    }
    expected = FramesAtTracRate(read, info.rate);
  }
  // The resampler may give a frame more or less than the rate's ratio.
  *frames = whole ? std::min(sink.stored, expected) : sink.stored;
  *clipped = sink.ClippedIn(*frames);
  return 0;
}

}  // namespace ondul::audio
