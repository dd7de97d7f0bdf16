// Arbitrary bytes as a sound file for the import: opened by libsndfile from
// memory, its count checked against its size and its header, channels
// planned, counted and decoded into a bounded output, as WavImport does. The first byte chooses the options (one or two tracs,
// rounding, a choice of channels); the rest is the file itself.
// AddressSanitizer guards the output, so a sample stored past it is a crash.
#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "audio/audio_format.h"
#include "audio/audio_import.h"
#include "audio/frame_checks.h"

namespace {

struct Memory {
  const uint8_t* data;
  sf_count_t size;
  sf_count_t at = 0;
};

sf_count_t Length(void* m) { return static_cast<Memory*>(m)->size; }
sf_count_t Seek(sf_count_t offset, int whence, void* p) {
  Memory* m = static_cast<Memory*>(p);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->size;
  const sf_count_t to = base + offset;
  if (to < 0 || to > m->size) return -1;
  return m->at = to;
}
sf_count_t Read(void* out, sf_count_t count, void* p) {
  Memory* m = static_cast<Memory*>(p);
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m->size - m->at));
  std::memcpy(out, m->data + m->at, static_cast<std::size_t>(n));
  m->at += n;
  return n;
}
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* p) { return static_cast<Memory*>(p)->at; }

// The most frames decoded per input: enough for any seed, small enough to
// keep each run short.
constexpr int64_t kMaxFrames = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace ondul::audio;
  if (size < 1) return 0;
  const uint8_t options = data[0];
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  Memory memory{data + 1, static_cast<sf_count_t>(size - 1)};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (file == nullptr) return 0;

  Reason checked;
  (void)CountFitsTheFile(info.frames, info.format, info.channels, memory.size, &checked);
  (void)DataHoldsWhatTheHeaderAnnounces(file, info.frames, &checked);
  const bool two_tracs = (options & 1) != 0;
  const char* const choices[] = {
      "", "NODITHER", "CHANNELS=2", "CHANNELS=2,1 NODITHER", "CHANNELS=3,1", "CHANNELS=1"};
  ImportOptions chosen;
  ParseImportOptions(choices[(options >> 1) % 6], &chosen);
  ChannelPlan plan;
  Reason reason;
  if (PlanChannels(info.channels, chosen, two_tracs, &plan, &reason)) {
    const bool counted = HeaderCountIsExact(info.format);
    if ((options & 0x80) != 0 && !counted) {
      int64_t counted_frames = 0;
      (void)CountFrames(file, info.frames, info.format, info.channels, &counted_frames);
      sf_seek(file, 0, SEEK_SET);
    }
    const int64_t frames =
        std::min(counted ? FramesAtTracRate(info.frames, info.samplerate) : kMaxFrames, kMaxFrames);
    const auto samples =
        static_cast<std::size_t>(frames) * static_cast<std::size_t>(plan.out_channels());
    const std::unique_ptr<int16_t[]> out(new int16_t[samples + 1]);
    DitherState dither;
    int64_t stored = 0, clipped = 0;
    DecodeAudio(file, {info.channels, info.samplerate, info.format, counted ? info.frames : -1},
                plan, chosen.rounding, dither, {out.get(), samples}, &stored, &clipped, &reason);
    if (stored < 0 || stored > frames) __builtin_trap();
    if (clipped < 0 || clipped > stored * plan.out_channels()) __builtin_trap();
  }
  sf_close(file);
  return 0;
}
