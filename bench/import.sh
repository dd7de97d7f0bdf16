#!/usr/bin/env bash
# Importing a 10-minute 48 kHz 24-bit stereo file (28,800,000 frames) and
# writing it as a 16-bit 44100 Hz WAV file: a whole regina script
# (WavQueryAudio, WavImport, WavWriteStereo) against the whole SoX command
# "sox in.wav -r 44100 -b 16 out.wav" doing the same job, runs interleaved,
# medians of five, warm page cache.
# Both resample at high quality and reduce to 16 bits with TPDF dither; SoX
# resamples with its own rate effect (the code libsoxr grew out of), we with
# libsoxr's HQ setting.
# usage: bench/import.sh BUILD_DIR   (a Release build)
set -eu
build=${1:?usage: $0 BUILD_DIR}
lib=$build/libOndul.so
[ -e "$lib" ] || { echo "no $lib: build the library first" >&2; exit 1; }
lib_dir=$(cd "$build" && pwd)
script=$(cd "$(dirname "$0")" && pwd)/import.rexx
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The input, made by SoX (not timed).
sox -n -r 48000 -c 2 -b 24 "$work/in.wav" synth 600 whitenoise pinknoise vol 0.5

seconds() {  # wall time of one run of a command
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$start $end" | awk '{ printf "%.3f\n", ($2 - $1) / 1e9 }'
}
ours() { LD_LIBRARY_PATH=$lib_dir regina "$script" "$work/in.wav" "$work/ours.wav"; }
theirs() { sox "$work/in.wav" -r 44100 -b 16 "$work/sox.wav"; }
for i in 1 2 3 4 5; do
  seconds ours >>"$work/ours.s"
  seconds theirs >>"$work/sox.s"
done
median() { sort -g "$1" | sed -n 3p; }
ours_s=$(median "$work/ours.s")
sox_s=$(median "$work/sox.s")
[ "$(soxi -s "$work/ours.wav")" = "$(soxi -s "$work/sox.wav")" ] ||
  { echo "the two outputs differ in length" >&2; exit 1; }

row() {  # job, seconds
  awk -v op="$1" -v s="$2" -v sox="$sox_s" 'BEGIN {
    printf "%-48s %8.3f %9.2fx\n", op, s, s / sox }'
}
printf "%-48s %8s %10s\n" "10 min 48 kHz 24-bit stereo to 44.1 kHz 16-bit" "seconds" "/ sox"
row "regina: WavImport + WavWriteStereo" "$ours_s"
row "sox in.wav -r 44100 -b 16 out.wav" "$sox_s"
echo "target: faster than SoX (/ sox < 1)"
