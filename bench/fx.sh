#!/usr/bin/env bash
# Speed of the filters, effects and dynamics against SoX on the same 10
# minutes of 44100 Hz mono audio (26,460,000 samples), side by side, and of
# WavReverb with 256 taps against a loop of the same n x 256 multiply-adds.
# usage: bench/fx.sh BUILD_DIR   (a Release build with -DONDUL_BENCH=ON)
# SoX runs with -D: it dithers every 16-bit output by default, which is work
# the library does not do. Its figures are the best of three runs and include
# reading the WAV file and writing raw audio to /dev/null, which is what a
# script pays for the same work done with SoX; ours are compared with that.
# The column "w/o I/O" takes off the time of the same SoX run with no effect,
# for the effect alone; where that is under a fifth of the run it is too
# small to measure this way and shown as "-".
set -eu
build=${1:?usage: $0 BUILD_DIR}
bench=$build/bench/fx_bench
[ -x "$bench" ] || { echo "no $bench: build with -DONDUL_BENCH=ON" >&2; exit 1; }
samples=26460000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The audio, made by SoX (not timed); our benchmark reads the same samples.
sox -D -n -r 44100 -b 16 -c 1 "$work/a.wav" synth 600 pinknoise vol 0.3
sox -D -n -r 44100 -b 16 -c 1 "$work/b.wav" synth 600 sine 440 vol 0.5
sox "$work/a.wav" -t s16 "$work/a.raw"

ONDUL_FX_BENCH_INPUT=$work/a.raw "$bench" --benchmark_format=json --benchmark_min_time=0.5 \
  >"$work/ours.json" 2>/dev/null
ours() {  # Msamples/s of one benchmark
  jq -r --arg n "BM_$1" '.benchmarks[] | select(.name == $n) | .items_per_second / 1e6' \
    "$work/ours.json"
}

out=(-t s16 /dev/null)
seconds() {  # best wall time of three SoX runs
  local i start end
  for i in 1 2 3; do
    start=$(date +%s%N)
    sox -D "$@" 2>/dev/null
    end=$(date +%s%N)
    echo "$start $end" | awk '{ print ($2 - $1) / 1e9 }'
  done | sort -g | sed -n 1p
}
null_s=$(seconds "$work/a.wav" "${out[@]}")
null2_s=$(seconds -M "$work/a.wav" "$work/b.wav" "${out[@]}")

row() {  # operation, our benchmark, SoX command text, SoX seconds, SoX seconds with no effect
  awk -v op="$1" -v mine="$(ours "$2")" -v ref="$3" -v s="$4" -v null="$5" -v n="$samples" 'BEGIN {
    rate = n / s / 1e6
    alone = (s - null > s / 5) ? sprintf("%10.1f", n / (s - null) / 1e6) : sprintf("%10s", "-")
    printf "%-26s %10.1f   %-40s %10.1f %s %8.2fx\n", op, mine, ref, rate, alone, mine / rate }'
}
sox_row() {  # operation, our benchmark, SoX effect...
  local op=$1 name=$2
  shift 2
  row "$op" "$name" "sox $*" "$(seconds "$work/a.wav" "${out[@]}" "$@")" "$null_s"
}

printf "%-26s %10s   %-40s %10s %10s %9s\n" "function (ours)" "Msample/s" "SoX equivalent" "Msample/s" "w/o I/O" "ours/SoX"
sox_row "WavFilterBand 1000 100" FilterBand band 1000 100
sox_row "WavFilterHigh 1000" FilterHigh highpass -1 1000
sox_row "WavFilterLow 1000" FilterLow lowpass -1 1000
sox_row "WavEco 44100 0.3" Eco echo 0.8 0.9 1000 0.3
sox_row "WavReverb 256 taps" Reverb256 reverb
sox_row "WavDyn 0.5" Dyn compand 0.3,1 6:-70,-60,-20 -5 -90 0.2
sox_row "WavAvg (mean)" Avg stats
sox_row "WavAvg with a target" AvgShift stats
row "WavConv" Conv "sox -M a.wav b.wav remix 1v0.5,2v0.5" \
  "$(seconds -M "$work/a.wav" "$work/b.wav" "${out[@]}" remix 1v0.5,2v0.5)" "$null2_s"
echo "targets: each function faster than its SoX equivalent (ours/SoX > 1)"
echo
awk -v r="$(ours Reverb256)" -v w="$(ours Reverb256Wrapping)" -v m="$(ours MultiplyAdds256)" 'BEGIN {
  printf "%-52s %10s %12s\n", "256 taps over 10 minutes", "Msample/s", "time / limit"
  printf "%-52s %10.1f %11.2fx\n", "n x 256 multiply-adds in double (the limit)", m, 1
  printf "%-52s %10.1f %11.2fx\n", "WavReverb, sums within the sample range", r, m / r
  printf "%-52s %10.1f %11.2fx\n", "WavReverb, taps x 100: nearly every sum wraps", w, m / w
  print "target: WavReverb with 256 taps within 2 times of the limit (time / limit <= 2)" }'
