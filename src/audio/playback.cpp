#include "audio/playback.h"

// The C headers ALSA's include first, then ALSA's own as C: version 1.2.8
// declares snd_lib_error_set_local outside its extern "C" block.
#include <assert.h>
#include <endian.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>
extern "C" {
#include <alsa/asoundlib.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "core/sample.h"
#include "core/work_memory.h"

namespace ondul::audio {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kChannelsMax = 2;
// Frames interleaved and written at a time.
constexpr std::size_t kChunkFrames = 4096;
// The device's buffer: long enough that a busy machine does not let it run
// dry, short enough that the call ends soon after the sound.
constexpr unsigned kLatencyMicroseconds = 200000;
// The longest single wait: the device's state is looked at again after it,
// whatever its poll descriptors say.
constexpr int kWaitStepMilliseconds = 50;
// Poll descriptors looked at; a device with more is waited on by time alone.
constexpr int kDescriptorsMax = 16;

// ALSA's last message on this thread, kept while a playback runs instead
// of going to standard error.
thread_local char alsa_message[Reason::kCapacity];

void KeepMessage(const char*, int, const char*, int, const char* format, va_list arguments) {
  std::vsnprintf(alsa_message, sizeof alsa_message, format, arguments);
}

// ALSA's messages on this thread go to KeepMessage while it lives.
class QuietAlsa {
 public:
  QuietAlsa() : previous_(snd_lib_error_set_local(KeepMessage)) { alsa_message[0] = '\0'; }
  ~QuietAlsa() { snd_lib_error_set_local(previous_); }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  snd_local_error_handler_t previous_;
};

// The step that failed, ALSA's words for the error and its own message.
PlaybackStatus Failed(Reason* reason, const char* step, int error) {
  if (alsa_message[0] != '\0')
    reason->Format("%s: %s (%s)", step, snd_strerror(error), alsa_message);
  else
    reason->Format("%s: %s", step, snd_strerror(error));
  return PlaybackStatus::kDeviceFailed;
}

PlaybackStatus Stalled(Reason* reason, const char* while_doing) {
  reason->Format("took no sample for %d seconds %s", kStallMilliseconds / 1000, while_doing);
  return PlaybackStatus::kDeviceFailed;
}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }  // drops what is left
};

// Waits until the device may take samples or a step has passed, never
// beyond the deadline.
void WaitBriefly(snd_pcm_t* pcm, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  const int timeout = static_cast<int>(std::clamp<long long>(left.count(), 1, kWaitStepMilliseconds));
  pollfd descriptors[kDescriptorsMax];
  const int count = snd_pcm_poll_descriptors_count(pcm);
  if (count > 0 && count <= kDescriptorsMax &&
      snd_pcm_poll_descriptors(pcm, descriptors, static_cast<unsigned>(count)) == count) {
    if (poll(descriptors, static_cast<nfds_t>(count), timeout) > 0) {
      unsigned short events = 0;  // clears what the descriptors signalled
      snd_pcm_poll_descriptors_revents(pcm, descriptors, static_cast<unsigned>(count), &events);
    }
    return;
  }
  poll(nullptr, 0, timeout);
}

// Tracks whether a device goes on: progress moves the deadline on.
class Watch {
 public:
  Watch() { Progress(); }
  void Progress() { deadline_ = Clock::now() + std::chrono::milliseconds(kStallMilliseconds); }
  bool Stalled() const { return Clock::now() >= deadline_; }
  Clock::time_point deadline() const { return deadline_; }

 private:
  Clock::time_point deadline_;
};

// Answers an error of a write: true when the device can go on (an underrun
// prepared again, a resume under way), false when it cannot.
bool Recover(snd_pcm_t* pcm, int error) {
  if (error == -EPIPE) return snd_pcm_prepare(pcm) == 0;
  if (error == -ESTRPIPE) {
    const int resumed = snd_pcm_resume(pcm);
    return resumed == 0 || resumed == -EAGAIN || snd_pcm_prepare(pcm) == 0;
  }
  return false;
}

// Writes every frame: interleaved from the tracs through the chunk block
// (stereo) or straight from the trac (mono).
PlaybackStatus WriteAll(snd_pcm_t* pcm, std::span<const int16_t> left,
                        std::span<const int16_t> right, int16_t* chunk, Reason* reason) {
  const unsigned channels = right.empty() ? 1 : 2;
  const std::size_t total = left.size();
  std::size_t done = 0;     // frames the device has taken
  std::size_t staged = 0;   // frames of the chunk, from chunk_at on
  std::size_t chunk_at = 0;
  Watch watch;
  while (done < total) {
    const int16_t* from = nullptr;
    std::size_t count = 0;
    if (channels == 1) {
      from = left.data() + done;
      count = std::min(kChunkFrames, total - done);
    } else {
      if (done == chunk_at + staged) {  // the chunk was taken: the next one
        chunk_at = done;
        staged = std::min(kChunkFrames, total - done);
        for (std::size_t i = 0; i < staged; ++i) {
          chunk[2 * i] = left[chunk_at + i];
          chunk[2 * i + 1] = right[chunk_at + i];
        }
      }
      from = chunk + 2 * (done - chunk_at);
      count = chunk_at + staged - done;
    }
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm, from, count);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      watch.Progress();
      continue;
    }
    if (written < 0 && written != -EAGAIN && !Recover(pcm, static_cast<int>(written)))
      return Failed(reason, "write failed", static_cast<int>(written));
    if (watch.Stalled()) return Stalled(reason, "while samples were written");
    WaitBriefly(pcm, watch.deadline());
  }
  return PlaybackStatus::kPlayed;
}

// Waits while the device plays what it holds: until its delay is gone or it
// has stopped on its own (an underrun once all was played), the deadline
// moved on whenever the delay shrinks; then drains it.
PlaybackStatus PlayOut(snd_pcm_t* pcm, Reason* reason) {
  // A run shorter than the device's start threshold has not started yet.
  if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) {
    const int started = snd_pcm_start(pcm);
    if (started < 0) return Failed(reason, "start failed", started);
  }
  Watch watch;
  snd_pcm_sframes_t held = -1;
  while (snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) break;
    if (held < 0 || delay < held) {
      held = delay;
      watch.Progress();
    }
    if (watch.Stalled()) return Stalled(reason, "while the last ones played");
    WaitBriefly(pcm, watch.deadline());
  }
  // Nothing is left to play: drain only ends the stream, and in
  // non-blocking mode may answer that it is still doing so.
  const int drained = snd_pcm_drain(pcm);
  if (drained < 0 && drained != -EAGAIN && drained != -EPIPE)
    return Failed(reason, "drain failed", drained);
  watch.Progress();
  while (snd_pcm_state(pcm) == SND_PCM_STATE_DRAINING) {
    if (watch.Stalled()) return Stalled(reason, "while the last ones played");
    WaitBriefly(pcm, watch.deadline());
  }
  return PlaybackStatus::kPlayed;
}

}  // namespace

PlaybackStatus Play(std::span<const int16_t> left, std::span<const int16_t> right,
                    Reason* reason) {
  const unsigned channels = right.empty() ? 1 : 2;
  const WorkArray<int16_t> chunk(channels == 2 ? kChannelsMax * kChunkFrames : 0);
  if (channels == 2 && !chunk) return PlaybackStatus::kNoWorkMemory;
  const QuietAlsa quiet;
  snd_pcm_t* opened = nullptr;
  const int open = snd_pcm_open(&opened, kPlaybackDevice, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (open < 0) return Failed(reason, "cannot be opened", open);
  const std::unique_ptr<snd_pcm_t, PcmCloser> pcm(opened);
  const int set = snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                     channels, kSampleRateInt, 1, kLatencyMicroseconds);
  if (set < 0)
    return Failed(reason, channels == 2 ? "no 44100 Hz 16-bit stereo" : "no 44100 Hz 16-bit mono",
                  set);
  const PlaybackStatus written = WriteAll(pcm.get(), left, right, chunk.get(), reason);
  if (written != PlaybackStatus::kPlayed) return written;
  return PlayOut(pcm.get(), reason);
}

}  // namespace ondul::audio
