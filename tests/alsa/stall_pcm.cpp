// A playback device for the tests of WavPlay, as an ALSA plugin (type
// ondul_stall): it plays in real time at the rate it was given, taking
// samples as a sound card does, and after `limit` frames (a number in its
// configuration; none: never) it stops taking any, as a device that hangs.
//
//   pcm_type.ondul_stall { lib "libasound_module_pcm_ondul_stall.so" }
//   pcm.!default { type ondul_stall limit 40000 }
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

extern "C" {
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
}

namespace {

using Clock = std::chrono::steady_clock;

struct Stall {
  snd_pcm_ioplug_t io{};
  int timer = -1;                       // ticks while playing: the poll descriptor
  uint64_t limit = UINT64_MAX;          // frames played before it stops
  Clock::time_point started;
  bool running = false;
};

Stall* Of(snd_pcm_ioplug_t* io) { return static_cast<Stall*>(io->private_data); }

void Tick(Stall* s, bool on) {
  itimerspec every{};
  if (on) every.it_interval.tv_nsec = every.it_value.tv_nsec = 5'000'000;
  timerfd_settime(s->timer, 0, &every, nullptr);
}

int Start(snd_pcm_ioplug_t* io) {
  Stall* s = Of(io);
  s->started = Clock::now();
  s->running = true;
  Tick(s, true);
  return 0;
}

int Stop(snd_pcm_ioplug_t* io) {
  Of(io)->running = false;
  Tick(Of(io), false);
  return 0;
}

// Frames played since the start, at the rate, never past what was written
// nor past the limit; as a position within the buffer.
snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
  const Stall* s = Of(io);
  uint64_t played = 0;
  if (s->running) {
    const auto elapsed = std::chrono::duration<double>(Clock::now() - s->started).count();
    played = static_cast<uint64_t>(elapsed * io->rate);
  }
  if (played > io->appl_ptr) played = io->appl_ptr;
  if (played > s->limit) played = s->limit;
  return static_cast<snd_pcm_sframes_t>(played % io->buffer_size);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t*, const snd_pcm_channel_area_t*, snd_pcm_uframes_t,
                           snd_pcm_uframes_t size) {
  return static_cast<snd_pcm_sframes_t>(size);
}

int PollRevents(snd_pcm_ioplug_t* io, pollfd*, unsigned, unsigned short* revents) {
  uint64_t ticks = 0;
  const ssize_t got = read(Of(io)->timer, &ticks, sizeof ticks);  // clears the descriptor
  *revents = got > 0 ? POLLOUT : 0;
  return 0;
}

int Close(snd_pcm_ioplug_t* io) {
  Stall* s = Of(io);
  close(s->timer);
  delete s;
  return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
  snd_pcm_ioplug_callback_t c{};
  c.start = Start;
  c.stop = Stop;
  c.pointer = Pointer;
  c.transfer = Transfer;
  c.close = Close;
  c.poll_revents = PollRevents;
  return c;
}();

int Constrain(snd_pcm_ioplug_t* io) {
  static const unsigned accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned formats[] = {SND_PCM_FORMAT_S16};
  int err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
  if (err >= 0) err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000);
  if (err >= 0)
    err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 256, 1 << 16);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
  return err;
}

}  // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(ondul_stall) {
  (void)root;
  if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;
  long limit = -1;
  snd_config_iterator_t i, next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* entry = snd_config_iterator_entry(i);
    const char* id = nullptr;
    if (snd_config_get_id(entry, &id) < 0) continue;
    if (!std::strcmp(id, "comment") || !std::strcmp(id, "type") || !std::strcmp(id, "hint"))
      continue;
    if (!std::strcmp(id, "limit") && snd_config_get_integer(entry, &limit) >= 0) continue;
    return -EINVAL;
  }
  Stall* s = new Stall;
  if (limit >= 0) s->limit = static_cast<uint64_t>(limit);
  s->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  s->io.version = SND_PCM_IOPLUG_VERSION;
  s->io.name = "Ondul test device that stops taking samples";
  s->io.callback = &kCallbacks;
  s->io.private_data = s;
  s->io.poll_fd = s->timer;
  s->io.poll_events = POLLIN;
  int err = s->timer < 0 ? -errno : snd_pcm_ioplug_create(&s->io, name, stream, mode);
  if (err < 0) {
    if (s->timer >= 0) close(s->timer);
    delete s;
    return err;
  }
  err = Constrain(&s->io);
  if (err < 0) {
    snd_pcm_ioplug_delete(&s->io);  // closes it through Close
    return err;
  }
  *pcmp = s->io.pcm;
  return 0;
}

SND_PCM_PLUGIN_SYMBOL(ondul_stall)

}  // extern "C"
