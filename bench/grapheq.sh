#!/usr/bin/env bash
# Speed of WavGraphEQ against `sox -D fir` with the same taps, side by side:
#   whole process: a regina script that reads a WAV file, equalises it and
#     writes a WAV file (bench/grapheq.rexx), against the sox command doing
#     the same job on the same file: 60 s at 11 bands, 10 minutes at 256;
#   kernel: the design and the filtering in memory (grapheq_bench), against
#     SoX's fir effect alone in memory (bench/sox_kernel, through libsox).
# Ours on every thread a call may use here and on one (ONDUL_THREADS=1);
# SoX's fir runs on one thread.
# Runs are interleaved, five of each; the figures are medians.
# SoX's fir is also FFT convolution, but it rounds its outputs and clips
# them where ours truncate and wrap, and it reads its taps from a text file.
# usage: bench/grapheq.sh BUILD_DIR   (a Release build with -DONDUL_BENCH=ON)
set -eu
build=${1:?usage: $0 BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
bench=$build/bench/grapheq_bench
[ -x "$bench" ] || { echo "no $bench: build with -DONDUL_BENCH=ON" >&2; exit 1; }
runs=${ONDUL_BENCH_ROUNDS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LD_LIBRARY_PATH=$build${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}

# name seconds bands: the audio (pink noise, made by SoX, not timed) and taps.
cases=("60s 60 11" "10min 600 256")
for c in "${cases[@]}"; do
  read -r name seconds bands <<<"$c"
  sox -D -n -r 44100 -b 16 -c 1 "$work/$name.wav" synth "$seconds" pinknoise vol 0.3
  sox "$work/$name.wav" -t s16 "$work/$name.raw"
  "$bench" taps "$bands" >"$work/taps$bands.txt"
done

elapsed() {  # seconds of wall time of one command
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", (b - a) / 1e9 }'
}

threads=$("$build/bench/thread_count_bench")
for i in $(seq "$runs"); do
  for c in "${cases[@]}"; do
    read -r name seconds bands <<<"$c"
    in=$work/$name.wav out=$work/out.wav
    elapsed regina "$here/grapheq.rexx" "$in" "$out" "$bands" >>"$work/$name.ours"
    ONDUL_THREADS=1 elapsed regina "$here/grapheq.rexx" "$in" "$out" "$bands" >>"$work/$name.ours1"
    elapsed sox -D "$in" "$out" fir "$work/taps$bands.txt" >>"$work/$name.fir"
    "$bench" kernel "$bands" "$work/$name.raw" >>"$work/$name.kernel"
    ONDUL_THREADS=1 "$bench" kernel "$bands" "$work/$name.raw" >>"$work/$name.kernel1"
    "$build/bench/sox_kernel" "$work/$name.raw" fir "$work/taps$bands.txt" >>"$work/$name.soxk"
  done
done

median() {  # of column 1 of a file
  sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "threads: ours $threads (every processor a call may use here) or 1 where a row says so; SoX 1"
printf "%-50s %11s %11s %10s\n" "WavGraphEQ against sox -D fir, same taps" "ours s" "SoX s" "SoX/ours"
for c in "${cases[@]}"; do
  read -r name seconds bands <<<"$c"
  for t in "" 1; do
    awk -v name="$name" -v bands="$bands" -v ours="$(median "$work/$name.ours$t")" \
        -v sox="$(median "$work/$name.fir")" -v t="${t:-$threads}" 'BEGIN {
      printf "%-50s %11.3f %11.3f %9.2fx\n", "whole process, " name ", " bands " bands, " t " thr.", ours, sox, sox / ours }'
  done
done
for c in "${cases[@]}"; do
  read -r name seconds bands <<<"$c"
  for t in "" 1; do
    awk -v name="$name" -v bands="$bands" -v ours="$(median "$work/$name.kernel$t")" \
        -v sox="$(median "$work/$name.soxk")" -v n=$((seconds * 44100)) -v t="${t:-$threads}" 'BEGIN {
      printf "%-50s %11.3f %11.3f %9.2fx\n", "kernel, " name ", " bands " bands, " t " thr. (SoX: fir)", ours, sox, sox / ours
      printf "%-50s %11.1f %11.1f\n", "  Msample/s", n / ours / 1e6, n / sox / 1e6 }'
  done
done
for c in "${cases[@]}"; do
  read -r name seconds bands <<<"$c"
  echo "$name, $bands bands: $(awk '{ print $2; exit }' "$work/$name.kernel") of" \
    "$((seconds * 44100)) outputs recomputed in direct form (the same on any number of threads)"
done
echo "kernel, SoX: its fir effect alone in memory, through libsox (bench/sox_kernel)"
echo "targets: whole process faster than sox fir (SoX/ours > 1; 10 minutes: >= 4); kernel at least twice as fast (>= 2)"
