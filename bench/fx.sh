#!/usr/bin/env bash
# The filters, effects and dynamics against SoX on 10 minutes of 44100 Hz
# mono audio (26,460,000 samples), end to end and kernel against kernel,
# before and after, measured in interleaved rounds (medians of five; after
# and before take turns to go first); then WavReverb with 256 taps against
# the multiply-adds it cannot avoid and against the machine's peak of
# multiply-adds, on one core and on all, with AVX2 and AVX-512 (where the
# processor has AVX-512, the library's kernels once more with its AVX2 path
# forced, ONDUL_SIMD=avx2, for the reverb's rows on both paths).
# usage: bench/fx.sh BUILD_DIR [BASELINE_BUILD_DIR]   (Release, -DONDUL_BENCH=ON)
# End to end: bench/job.rexx under regina (read the WAV, filter, write a
# WAV) against the sox -D command doing the same job on the same file (-D:
# no dither, which the library does not do). Kernel: our routine in memory
# (Google Benchmark, on the same samples) against SoX's effect alone in
# memory (bench/sox_kernel, through libsox). Where no SoX effect is the same
# algorithm the SoX columns stay empty and the line says so; SoX's product
# (-T) is done by its command line, not by an effect, and has no kernel.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh" fx_bench "$@"
threaded="WavReverb WavDyn"

# The audio, made by SoX (not timed); the in-memory benchmarks read the same samples.
sox -D -n -r 44100 -b 16 -c 1 "$work/a.wav" synth 600 pinknoise vol 0.3
sox -D -n -r 44100 -b 16 -c 1 "$work/b.wav" synth 600 sine 440 vol 0.5
sox "$work/a.wav" -t s16 "$work/a.raw"
a=$work/a.wav b=$work/b.wav out=$work/out.wav

# id, job operation, second input (or -), SoX arguments after "sox -D" (or
# -), flags (common.sh; 1: on one thread)
rows=(
  "band|band|-|$a $out band 1000 100"
  "high|high|-|$a $out highpass -1 1000"
  "low|low|-|-"
  "echo|echo|-|-"
  "reverb|reverb|-|$a $out reverb"
  "reverb-1|reverb|-|-|1"
  "dyn|dyn|-|-"
  "dyn-1|dyn|-|-|1"
  "avg|avg|-|-"
  "avg-shift|avg-shift|-|-"
  "product|product|$b|-T $a $b $out"
)

for round in $(seq "$rounds"); do
  row_jobs "$round"
  sox_kernel soxk:band "$work/a.raw" band 1000 100
  sox_kernel soxk:high "$work/a.raw" highpass -1 1000
  while read -r which dir; do
    kernels "$which" "$dir/bench/fx_bench" "ONDUL_FX_BENCH_INPUT=$work/a.raw"
  done < <(builds "$after" "$before" "$round")
  if grep -qw avx512f /proc/cpuinfo; then
    kernels after-avx2 "$after/bench/fx_bench" "ONDUL_FX_BENCH_INPUT=$work/a.raw" ONDUL_SIMD=avx2
  fi
done

header
row "WavFilterBand 1000 100" "sox band 1000 100" band e2e:sox:band BM_FilterBand "$(median soxk:band)"
row "WavFilterHigh 1000" "sox highpass -1 1000" high e2e:sox:high BM_FilterHigh "$(median soxk:high)"
row "WavFilterLow 1000" "(none: sox lowpass -1 is one pole)" low "" BM_FilterLow
row "WavEco 44100 0.3" "(none: sox echo mixes one copy)" echo "" BM_Eco
row "WavReverb 256 taps" "(none: sox reverb feeds back)" reverb "" BM_Reverb256
row "WavReverb 256 taps, 1 thread" "(none)" reverb-1 "" BM_Reverb256OneThread
row "WavDyn 0.5" "(none: sox compand follows a level)" dyn "" BM_Dyn
row "WavDyn 0.5, 1 thread" "(none)" dyn-1 "" BM_DynOneThread
row "WavAvg (mean)" "(none: sox stats measures more)" avg "" BM_Avg
row "WavAvg with a target" "(none: sox dcshift is given it)" avg-shift "" BM_AvgShift
row "WavConv" "sox -T a.wav b.wav (floating point)" product e2e:sox:product BM_Conv
echo "WavFilterLow is a two-tap FIR, (x[n] + c x[n-1]) / (1 + c); SoX's lowpass -1 is a one-pole"
echo "recursion, a different filter: not set beside it. Kernel ref: SoX's effect in memory (libsox)."
awk -v rev="$(median e2e:after:reverb)" -v rev1="$(median e2e:after:reverb-1)" \
    -v sox="$(median e2e:sox:reverb)" 'BEGIN {
  printf "For scale only (another algorithm: a feedback reverb), sox -D reverb end to end: %.0f ms;\n", sox / 1e6
  printf "WavReverb 256 taps end to end is %.2fx as fast on all threads, %.2fx on 1 thread.\n", sox / rev, sox / rev1 }'
echo
awk -v low="$(median after:BM_FilterLow)" -v copy="$(median after:BM_CopyTrac)" \
  -v dyn_b="$(median before:BM_Dyn)" -v dyn_a="$(median after:BM_Dyn)" \
  -v dyn_1="$(median after:BM_DynOneThread)" \
  -v dyn_eb="$(median e2e:before:dyn)" -v dyn_ea="$(median e2e:after:dyn)" \
  -v rev_b="$(median before:BM_Reverb256)" -v rev_a="$(median after:BM_Reverb256)" \
  -v rev_1="$(median after:BM_Reverb256OneThread)" \
  -v rev2_a="$(median after-avx2:BM_Reverb256)" -v rev2_1="$(median after-avx2:BM_Reverb256OneThread)" \
  -v wrap_a="$(median after:BM_Reverb256Wrapping)" -v wrap_1="$(median after:BM_Reverb256WrappingOneThread)" \
  -v floor="$(median after:BM_MultiplyAdds256)" \
  -v p1="$(median after:BM_FmaPeak)" -v pn="$(median after:BM_FmaPeakAllCores)" \
  -v q1="$(median after:BM_FmaPeakAvx512)" -v qn="$(median after:BM_FmaPeakAvx512AllCores)" \
  -v threads="$ours_threads" -v n=26460000 'BEGIN {
  fmas = 12 * 2^24  # multiply-adds of one run of a peak loop, per lane and thread
  printf "%-62s %8.2f   (target <= 2)\n", "WavFilterLow kernel / copy kernel (WavCopyTrac NOMIX)", low / copy
  if (dyn_b != "nan") printf "%-62s %8.2f   (target <= 0.7)\n", sprintf("WavDyn kernel, after (%d threads) / before (1 thread)", threads), dyn_a / dyn_b
  printf "%-62s %8.2f\n", sprintf("WavDyn kernel, 1 thread / %d threads", threads), dyn_1 / dyn_a
  if (dyn_eb != "nan") printf "%-62s %8.2f   (target <= 0.6)\n", sprintf("WavDyn end to end, after (%d threads) / before (1 thread)", threads), dyn_ea / dyn_eb
  if (rev_b != "nan") printf "%-62s %8.2f   (target <= 1)\n", "WavReverb 256 taps kernel, 1 thread, after / before", rev_1 / rev_b
  if (rev_b != "nan") printf "%-62s %8.2f   (target >= 8)\n", sprintf("WavReverb 256 taps kernel, before (1 thread) / after (%d threads)", threads), rev_b / rev_a
  printf "%-62s %8.2f\n", sprintf("WavReverb 256 taps kernel, 1 thread / %d threads", threads), rev_1 / rev_a
  print ""
  print "peak loop: double multiply-adds, fused, in registers, every lane"
  printf "  %-60s %8.1f G/s\n", "AVX2 (4 lanes), 1 core", fmas * 4 / p1
  printf "  %-60s %8.1f G/s\n", sprintf("AVX2 (4 lanes), %d cores", threads), fmas * 4 * threads / pn
  if (q1 != "nan") {
    printf "  %-60s %8.1f G/s\n", "AVX-512 (8 lanes), 1 core", fmas * 8 / q1
    printf "  %-60s %8.1f G/s\n", sprintf("AVX-512 (8 lanes), %d cores", threads), fmas * 8 * threads / qn
  } else print "  AVX-512: not on this processor"
  ops = n * 256
  printf "WavReverb 256 taps, as n x 256 multiply-adds (on the %s path of the library):\n", q1 != "nan" ? "AVX-512" : "AVX2"
  printf "  %-60s %8.2f G/s = %.0f%% of 1 core AVX2", "1 thread", ops / rev_1, 100 * ops / rev_1 / (fmas * 4 / p1)
  if (q1 != "nan") printf ", %.0f%% of AVX-512", 100 * ops / rev_1 / (fmas * 8 / q1)
  printf ", %.2fx the floor time\n", rev_1 / floor
  printf "  %-60s %8.2f G/s = %.0f%% of %d cores AVX2", sprintf("%d threads", threads), ops / rev_a, 100 * ops / rev_a / (fmas * 4 * threads / pn), threads
  if (qn != "nan") printf ", %.0f%% of AVX-512", 100 * ops / rev_a / (fmas * 8 * threads / qn)
  printf "\n"
  printf "  %-60s %8.2f G/s, %.2fx the floor time\n", "sums that wrap (taps x 100), 1 thread", ops / wrap_1, wrap_1 / floor
  printf "  %-60s %8.2f G/s\n", sprintf("sums that wrap (taps x 100), %d threads", threads), ops / wrap_a
  if (rev2_1 != "nan") {
    printf "  %-60s %8.2f G/s; AVX-512 is %.2fx as fast\n", "AVX2 path forced (ONDUL_SIMD=avx2), 1 thread", ops / rev2_1, rev2_1 / rev_1
    printf "  %-60s %8.2f G/s; AVX-512 is %.2fx as fast\n", sprintf("AVX2 path forced (ONDUL_SIMD=avx2), %d threads", threads), ops / rev2_a, rev2_a / rev_a
  }
  print "  the floor: the same 256 products summed in double with no conversion between taps, 1 thread, the same path" }'
