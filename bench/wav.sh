#!/usr/bin/env bash
# Reading a 10-minute 16-bit stereo file (26,460,000 frames) into two tracs
# and writing it back, side by side with "sox in.wav out.wav" and with cp of
# the same file, all on one file in one directory, with a warm page cache.
# usage: bench/wav.sh BUILD_DIR   (a Release build with -DONDUL_BENCH=ON)
# Times are medians of five runs. SoX runs with -D (no dither), so that its
# copy is a plain copy too.
set -eu
build=${1:?usage: $0 BUILD_DIR}
bench=$build/bench/wav_bench
[ -x "$bench" ] || { echo "no $bench: build with -DONDUL_BENCH=ON" >&2; exit 1; }
frames=26460000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The input, made by SoX (not timed).
sox -D -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 600 whitenoise pinknoise vol 0.5

ONDUL_WAV_BENCH_DIR=$work "$bench" --benchmark_format=json --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true >"$work/ours.json" 2>/dev/null
ours() {  # median seconds of one benchmark
  jq -r --arg n "BM_$1/real_time_median" '.benchmarks[] | select(.name == $n) | .real_time / 1e3' \
    "$work/ours.json"
}

median_seconds() {  # median wall time of five runs of a command
  local i start end
  for i in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$start $end" | awk '{ print ($2 - $1) / 1e9 }'
  done | sort -g | sed -n 3p
}
sox_s=$(median_seconds sox -D "$work/in.wav" "$work/sox.wav")
cp_s=$(median_seconds cp "$work/in.wav" "$work/cp.wav")
cmp -s "$work/in.wav" "$work/out.wav" || { echo "read + write did not give the file back" >&2; exit 1; }

row() {  # operation, seconds
  awk -v op="$1" -v s="$2" -v n="$frames" -v sox="$sox_s" -v cp="$cp_s" 'BEGIN {
    printf "%-40s %8.3f %10.1f %9.2fx %9.2fx\n", op, s, n / s / 1e6, s / sox, s / cp }'
}
printf "%-40s %8s %10s %10s %10s\n" "10 min 16-bit stereo, 105.8 MB" "seconds" "Mframe/s" "/ sox" "/ cp"
row "WavReadStereo + WavWriteStereo" "$(ours ReadWriteStereo)"
row "WavReadStereo" "$(ours ReadStereo)"
row "WavWriteStereo" "$(ours WriteStereo)"
row "sox -D in.wav sox.wav" "$sox_s"
row "cp in.wav cp.wav" "$cp_s"
echo "targets: read + write faster than the SoX copy (/ sox < 1), and within 2 times of cp (/ cp <= 2)"
