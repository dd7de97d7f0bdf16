#!/usr/bin/env bash
# The filters, effects and dynamics against SoX on 10 minutes of 44100 Hz
# mono audio (26,460,000 samples), end to end and kernel against kernel,
# before and after, measured in interleaved rounds (medians of five; after
# and before take turns to go first); then
# WavReverb with 256 taps against the machine's peak of multiply-adds.
# usage: bench/fx.sh BUILD_DIR [BASELINE_BUILD_DIR]   (Release, -DONDUL_BENCH=ON)
# End to end: bench/job.rexx under regina (read the WAV, filter, write a
# WAV) against the sox -D command doing the same job on the same file (-D:
# no dither, which the library does not do). Kernel: our routine in memory
# (Google Benchmark, on the same samples) against the SoX effect alone, its
# run minus its plain copy run (for the product: the copy of the first
# input plus a read of the second). Where no SoX effect is the same
# algorithm the SoX columns stay empty and the line says so.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh" fx_bench "$@"

# The audio, made by SoX (not timed); the in-memory benchmarks read the same samples.
sox -D -n -r 44100 -b 16 -c 1 "$work/a.wav" synth 600 pinknoise vol 0.3
sox -D -n -r 44100 -b 16 -c 1 "$work/b.wav" synth 600 sine 440 vol 0.5
sox "$work/a.wav" -t s16 "$work/a.raw"
a=$work/a.wav b=$work/b.wav out=$work/out.wav

# id, job operation, second input (or -), SoX arguments after "sox -D" (or -)
rows=(
  "band|band|-|$a $out band 1000 100"
  "high|high|-|$a $out highpass -1 1000"
  "low|low|-|$a $out lowpass -1 1000"
  "echo|echo|-|-"
  "reverb|reverb|-|-"
  "dyn|dyn|-|-"
  "avg|avg|-|-"
  "avg-shift|avg-shift|-|-"
  "product|product|$b|-T $a $b $out"
)

for round in $(seq "$rounds"); do
  row_jobs "$round"
  job "sox:copy" sox -D "$a" "$out"
  job "sox:read" sox -D "$b" -n
  while read -r which dir; do
    kernels "$which" "$dir/bench/fx_bench" "ONDUL_FX_BENCH_INPUT=$work/a.raw"
  done < <(builds "$after" "$before" "$round")
done

header
row "WavFilterBand 1000 100" "sox band 1000 100" band e2e:sox:band BM_FilterBand "$(effect_ns e2e:sox:band sox:copy)"
row "WavFilterHigh 1000" "sox highpass -1 1000" high e2e:sox:high BM_FilterHigh "$(effect_ns e2e:sox:high sox:copy)"
row "WavFilterLow 1000" "sox lowpass -1 1000 (one pole)" low e2e:sox:low BM_FilterLow "$(effect_ns e2e:sox:low sox:copy)"
row "WavEco 44100 0.3" "(none: sox echo mixes one copy)" echo "" BM_Eco
row "WavReverb 256 taps" "(none: sox reverb feeds back)" reverb "" BM_Reverb256
row "WavDyn 0.5" "(none: sox compand follows a level)" dyn "" BM_Dyn
row "WavAvg (mean)" "(none: sox stats measures more)" avg "" BM_Avg
row "WavAvg with a target" "(none: sox dcshift is given it)" avg-shift "" BM_AvgShift
row "WavConv" "sox -T a.wav b.wav (floating point)" product e2e:sox:product BM_Conv "$(effect_ns e2e:sox:product sox:copy sox:read)"
echo "Kernel ref '-' beside a SoX command: its effect is not above a tenth of its whole run."
echo
awk -v low="$(median after:BM_FilterLow)" -v copy="$(median after:BM_CopyTrac)" \
  -v dyn_b="$(median before:BM_Dyn)" -v dyn_a="$(median after:BM_Dyn)" \
  -v rev_b="$(median before:BM_Reverb256)" -v rev_a="$(median after:BM_Reverb256)" \
  -v peak="$(median after:BM_FmaPeak)" -v n=26460000 'BEGIN {
  fmas = 12 * 4 * 2^24  # multiply-adds of one run of the peak loop
  printf "%-58s %8.2f   (target <= 2)\n", "WavFilterLow kernel / copy kernel (WavCopyTrac NOMIX)", low / copy
  if (dyn_b != "nan") printf "%-58s %8.2f   (target <= 0.7)\n", "WavDyn kernel, after / before", dyn_a / dyn_b
  if (rev_b != "nan") printf "%-58s %8.2f   (target <= 1)\n", "WavReverb 256 taps kernel, after / before", rev_a / rev_b
  peak_rate = fmas / peak
  rev_rate = n * 256 / rev_a
  printf "%-58s %8.2f G/s\n", "peak loop: double multiply-adds, fused, all lanes", peak_rate
  printf "%-58s %8.2f G/s = %.0f%% of the peak\n", "WavReverb 256 taps: n x 256 multiply-adds", rev_rate, 100 * rev_rate / peak_rate }'
