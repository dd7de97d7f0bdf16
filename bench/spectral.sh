#!/usr/bin/env bash
# Speed of WavAnalyze for each layout: the analysis in memory (transform,
# magnitudes, band walk; tables and buffers obtained and released in each
# call), and whole regina runs that read a WAV file and analyse it, with the
# interpreter's own cost (the same script without the analysis) beside them.
# Whole runs are interleaved, five rounds, medians.
# usage: bench/spectral.sh BUILD_DIR   (a Release build with -DONDUL_BENCH=ON)
#
# SoX has no effect that computes this spectrum. Its nearest job is
# "stat -freq", which prints the power spectrum of every 4096-sample block of
# the file (Hann-windowed power per bin, about 30,700 lines for 65536
# samples); the nearest job of ours is one 65536-sample unwindowed FFT into
# 32768 stem elements that the script then writes out as lines. The two are
# compared as whole processes only, for what a user pays for a spectrum as
# text, and are not the same algorithm.
set -eu
build=${1:?usage: $0 BUILD_DIR}
bench=$build/bench/spectral_bench
[ -x "$bench" ] || { echo "no $bench: build with -DONDUL_BENCH=ON" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_format=json --benchmark_min_time=0.5 >"$work/ours.json" 2>/dev/null
us() {  # microseconds per call of one benchmark
  jq -r --arg n "BM_$1" '.benchmarks[] | select(.name == $n) | .real_time' "$work/ours.json"
}

# 65536 samples of pink noise, made by SoX (not timed).
sox -D -n -r 44100 -b 16 -c 1 "$work/in.wav" synth 65536s pinknoise vol 0.3
script() {  # name, body: a whole script that loads the package and reads the file
  cat >"$work/$1.rexx" <<REXX
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(65536)
call WavReadMono '$work/in.wav', p
$2
call WavDropTrac p
call WavDropFuncs
REXX
}
layouts=(LINEARE OTTAVE TERZE CROMATICA LOGARITMICA)
lengths=(65536 8192 16384 32768 65536)
script none ""
for l in "${layouts[@]}"; do script "$l" "call WavAnalyze p, '$l', 'spec'"; done
script text "call WavAnalyze p, 'LINEARE', 'spec'
do k = 1 to spec.0; call lineout '$work/ours.txt', spec.k; end"

export LD_LIBRARY_PATH=$build${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
cases=(none "${layouts[@]}" text sox)
run() {
  case $1 in
    sox) sox "$work/in.wav" -n stat -freq 2>"$work/sox.txt" ;;
    *) regina "$work/$1.rexx" >/dev/null ;;
  esac
}
for round in 1 2 3 4 5; do
  for c in "${cases[@]}"; do
    start=$(date +%s%N)
    run "$c"
    end=$(date +%s%N)
    echo "$c $(( (end - start) / 1000 ))" >>"$work/times"
  done
done
median_ms() {
  awk -v c="$1" '$1 == c { print $2 }' "$work/times" | sort -n | sed -n 3p |
    awk '{ printf "%.1f", $1 / 1000 }'
}

echo "threads: ours 1 (WavAnalyze runs on its calling thread); SoX 1"
printf "%-12s %8s %14s %14s %16s %14s\n" layout n "analysis (us)" "FFT alone (us)" "regina run (ms)" "minus no-op"
none=$(median_ms none)
for i in 0 1 2 3 4; do
  l=${layouts[$i]}
  n=${lengths[$i]}
  whole=$(median_ms "$l")
  awk -v l="$l" -v n="$n" -v a="$(us "Analyze/$i")" -v f="$(us "Transform/$n")" -v w="$whole" -v z="$none" \
    'BEGIN { printf "%-12s %8d %14.0f %14.0f %16.1f %14.1f\n", l, n, a, f, w, w - z }'
done
echo "regina run that reads the file and analyses nothing: $none ms"
echo
printf "%-58s %10s\n" "spectrum of 65536 samples as text, whole process" "ms"
printf "%-58s %10s\n" "regina: WavAnalyze LINEARE, 32768 lines written" "$(median_ms text)"
printf "%-58s %10s\n" "sox stat -freq: 15 windowed 4096-point spectra (not alike)" "$(median_ms sox)"
