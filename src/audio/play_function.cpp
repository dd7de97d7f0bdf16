// WavPlay: one trac (mono) or two (stereo) played on ALSA's default device.
#include <cstdio>

#include "audio/playback.h"
#include "frame/frame.h"

namespace ondul {

// WavPlay(left, frames) or WavPlay(left, right, frames); a right pointer
// left out or empty means mono, as WavExport's. The tracs are checked
// before the device is opened.
unsigned fn::WavPlay(const Args& args, Result& result, unsigned fn) {
  const bool right_given = args.count() == 3;
  int32_t left = 0, right = 0, n = 0;
  if (!ReadPointerArg(args, 0, fn, &left)) return kRefused;
  const bool stereo = right_given && args.length(1) > 0;
  if (stereo && !ReadPointerArg(args, 1, fn, &right)) return kRefused;
  if (!ReadLengthArg(args, right_given ? 2 : 1, fn, ErrorCode::kInvalidSampleCount, &n))
    return kRefused;
  const Run from_left = CheckTrac(left, n, fn);
  if (!from_left) return kRefused;
  Run from_right;
  if (stereo && !(from_right = CheckTrac(right, n, fn))) return kRefused;

  audio::Reason reason;
  switch (audio::Play(from_left.samples(n), stereo ? from_right.samples(n) : std::span<int16_t>{},
                      &reason)) {
    case audio::PlaybackStatus::kPlayed: return AnswerZero(result);
    case audio::PlaybackStatus::kNoWorkMemory:
      return Refuse(kNoFunction, ErrorCode::kWorkMemoryNotAllocated);
    case audio::PlaybackStatus::kDeviceFailed: break;
  }
  ReportError(fn, ErrorCode::kAudioDeviceFailed);
  std::printf("       %s: %s\n", audio::kPlaybackDevice, reason.text());
  return kRefused;
}

}  // namespace ondul
