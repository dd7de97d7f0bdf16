// Playing tracs on ALSA's default device, at 44100 Hz in 16 bits, without
// ever waiting on the device longer than the stall limit.
#pragma once

#include <cstdint>
#include <span>

#include "audio/reason.h"

namespace ondul::audio {

// The device played on: ALSA's default PCM (on desktops, PulseAudio's or
// PipeWire's ALSA plugin).
inline constexpr const char* kPlaybackDevice = "default";

// How long the device may take no sample, while samples are written or
// while the last ones play, before the playback is given up.
inline constexpr int kStallMilliseconds = 5000;

enum class PlaybackStatus {
  kPlayed,        // every sample was played (the device drained)
  kNoWorkMemory,  // the block that interleaves two tracs could not be had
  kDeviceFailed,  // the device could not be opened, set up or fed: *reason says how
};

// Plays left, as one channel, or left and right (of the same length) as
// two; returns once the last sample has been played. Every call into ALSA
// is non-blocking: the call waits in steps of at most 50 ms, and a device
// that takes no sample for kStallMilliseconds ends it (kDeviceFailed).
// ALSA's own messages are kept from standard error and told in *reason.
PlaybackStatus Play(std::span<const int16_t> left, std::span<const int16_t> right,
                    Reason* reason);

}  // namespace ondul::audio
