#!/usr/bin/env bash
# Importing a 10-minute 48 kHz 24-bit stereo file (28,800,000 frames) and
# writing it as a 16-bit 44100 Hz WAV file: a whole regina script
# (WavQueryAudio, WavImport, WavWriteStereo) against the whole SoX command
# "sox in.wav -r 44100 -b 16 out.wav" doing the same job, runs interleaved,
# medians of five, warm page cache, with the peak resident memory of each
# against the size of the result (the two tracs). Both on one thread: the
# import resamples with libsoxr on one, SoX's rate effect runs on one.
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

seconds() {  # wall time and peak resident KiB of one run of a command
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$start $end $(cat "$work/peak")" | awk '{ printf "%.3f %d\n", ($2 - $1) / 1e9, $3 }'
}
ours=(env "LD_LIBRARY_PATH=$lib_dir" regina "$script" "$work/in.wav" "$work/ours.wav")
theirs=(sox "$work/in.wav" -r 44100 -b 16 "$work/sox.wav")
for i in 1 2 3 4 5; do
  seconds "${ours[@]}" >>"$work/ours.s"
  seconds "${theirs[@]}" >>"$work/sox.s"
done
median() { awk -v c="${2:-1}" '{ print $c }' "$1" | sort -g | sed -n 3p; }
ours_s=$(median "$work/ours.s")
sox_s=$(median "$work/sox.s")
frames=$(soxi -s "$work/ours.wav")
[ "$(soxi -s "$work/ours.wav")" = "$(soxi -s "$work/sox.wav")" ] ||
  { echo "the two outputs differ in length" >&2; exit 1; }

row() {  # job, seconds, peak KiB
  awk -v op="$1" -v s="$2" -v peak="$3" -v sox="$sox_s" 'BEGIN {
    printf "%-48s %8.3f %9.2fx %9.1f\n", op, s, s / sox, peak / 1024 }'
}
echo "threads: ours 1, SoX 1"
printf "%-48s %8s %10s %9s\n" "10 min 48 kHz 24-bit stereo to 44.1 kHz 16-bit" "seconds" "/ sox" "peak MiB"
row "regina: WavImport + WavWriteStereo" "$ours_s" "$(median "$work/ours.s" 2)"
row "sox in.wav -r 44100 -b 16 out.wav" "$sox_s" "$(median "$work/sox.s" 2)"
awk -v f="$frames" 'BEGIN { printf "the result: two tracs of %d samples, %.1f MiB\n", f, 4 * f / 1048576 }'
echo "target: faster than SoX (/ sox < 1)"
