#!/usr/bin/env bash
# Speed of the editors and generators against SoX and memcpy/memset, on the
# same 10 minutes of 44100 Hz mono audio (26,460,000 samples), side by side.
# usage: bench/edit.sh BUILD_DIR   (a Release build with -DONDUL_BENCH=ON)
# SoX runs with -D: it dithers every 16-bit output by default, which is work
# the library does not do. Its figures include reading and writing raw
# audio, which is what a script pays for the same edit done with SoX.
set -eu
build=${1:?usage: $0 BUILD_DIR}
bench=$build/bench/edit_bench
[ -x "$bench" ] || { echo "no $bench: build with -DONDUL_BENCH=ON" >&2; exit 1; }
samples=26460000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inputs for the SoX edits, made by SoX itself (not timed).
sox -D -n -r 44100 -b 16 -c 1 "$work/a.wav" synth 600 sine 440 vol 0.5
sox -D -n -r 44100 -b 16 -c 1 "$work/b.wav" synth 600 pinknoise vol 0.5

"$bench" --benchmark_format=json --benchmark_min_time=0.5 >"$work/ours.json" 2>/dev/null
ours() {  # Msamples/s of one benchmark
  jq -r --arg n "BM_$1" '.benchmarks[] | select(.name == $n) | .items_per_second / 1e6' \
    "$work/ours.json"
}

out=(-t s16 /dev/null)
gen=(-n -r 44100 -b 16 -c 1 "${out[@]}" synth 600)
sox_rate() {  # Msamples/s of one SoX run
  local start end
  start=$(date +%s%N)
  sox -D "$@" 2>/dev/null
  end=$(date +%s%N)
  echo "$samples $start $end" | awk '{ printf "%.1f", $1 / (($3 - $2) / 1e3) }'
}

row() {  # operation, our benchmark, reference name, reference Msamples/s, target
  local mine
  mine=$(ours "$2")
  awk -v op="$1" -v mine="$mine" -v ref="$3" -v rate="$4" -v target="$5" 'BEGIN {
    printf "%-30s %10.1f   %-34s %10.1f %8.2fx   %s\n", op, mine, ref, rate, mine / rate, target }'
}

memcpy_rate=$(ours Memcpy)
memset_rate=$(ours Memset)
printf "%-30s %10s   %-34s %10s %9s   %s\n" "operation (ours)" "Msample/s" "reference" "Msample/s" "ours/ref" "target"
row "WavCopyTrac copy" Copy "memcpy" "$memcpy_rate" ">= 0.5x"
row "WavCopyTrac MIX" Mix "memcpy" "$memcpy_rate" ">= 0.5x"
row "WavCopyTrac MIX" Mix "sox -m a.wav b.wav" "$(sox_rate -m "$work/a.wav" "$work/b.wav" "${out[@]}")" "> 1x"
row "WavMute" Mute "memset" "$memset_rate" ">= 0.5x"
row "WavCopyTrac LIN 0.5 to 0.5" Gain "sox vol 0.5" "$(sox_rate "$work/a.wav" "${out[@]}" vol 0.5)" "> 1x"
row "WavCopyTrac LIN 1 to 0" FadeLin "sox fade t 0 600 600" "$(sox_rate "$work/a.wav" "${out[@]}" fade t 0 600 600)" "> 1x"
row "WavCopyTrac LOG 1 to 0" FadeLog "sox fade l 0 600 600" "$(sox_rate "$work/a.wav" "${out[@]}" fade l 0 600 600)" "> 1x"
row "WavRevert" Revert "sox reverse" "$(sox_rate "$work/a.wav" "${out[@]}" reverse)" "> 1x"
row "WavSinOsc 1000 Hz" SinOsc "sox synth sine 1000" "$(sox_rate "${gen[@]}" sine 1000)" "> 1x"
row "WavTestOsc" TestOsc "sox synth sine 20/20480" "$(sox_rate "${gen[@]}" sine 20/20480)" "> 1x"
row "WavWhiteNoiseOsc" WhiteNoise "sox synth whitenoise" "$(sox_rate "${gen[@]}" whitenoise)" "> 1x"
row "WavPinkNoiseOsc" PinkNoise "sox synth pinknoise" "$(sox_rate "${gen[@]}" pinknoise)" "> 1x"
printf "%-30s %10.1f   %s\n" "WavPeak" "$(ours Peak)" "(no reference)"
printf "%-30s %10.1f   %s\n" "WavSeek (nothing found)" "$(ours Seek)" "(no reference)"
