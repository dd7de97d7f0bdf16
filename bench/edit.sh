#!/usr/bin/env bash
# The editors and generators against SoX on 10 minutes of 44100 Hz mono
# audio (26,460,000 samples), end to end and kernel against kernel, before
# and after, measured in interleaved rounds (medians of five; after and before
# take turns to go first).
# usage: bench/edit.sh BUILD_DIR [BASELINE_BUILD_DIR]   (Release, -DONDUL_BENCH=ON)
# End to end: bench/job.rexx under regina (read the WAV, edit, write a WAV)
# against the sox -D command doing the same job on the same file (-D: no
# dither, which the library does not do). Kernel: our routine in memory
# (Google Benchmark) against the SoX effect alone in memory (bench/
# sox_kernel, through libsox; a generator is given as much silence to
# replace); copy and mute against memcpy and memset, the levels (WavStats)
# against a memcpy of the same bytes. SoX mixes (-m) in its command line,
# not in an effect: that row has no kernel reference. ref/us above 1: ours
# is faster.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh" edit_bench "$@"
threaded="WavSinOsc WavTestOsc"

# The inputs, made by SoX (not timed).
sox -D -n -r 44100 -b 16 -c 1 "$work/a.wav" synth 600 sine 440 vol 0.5
sox -D -n -r 44100 -b 16 -c 1 "$work/b.wav" synth 600 pinknoise vol 0.5
a=$work/a.wav b=$work/b.wav out=$work/out.wav
silence=(-n -r 44100 -b 16 -c 1 "$out")

# id, job operation, second input (or -), SoX arguments after "sox -D" (or
# -), flags (common.sh)
rows=(
  "copy|copy|-|$a $out"
  "mix|mix|$b|-m -v 1 $a -v 1 $b $out"
  "mute|mute|-|$a $out vol 0"
  "gain|gain|-|$a $out vol 0.5"
  "fade-lin|fade-lin|-|$a $out fade t 0 600 600"
  "fade-log|fade-log|-|$a $out fade l 0 600 600"
  "revert|revert|-|$a $out reverse"
  "sine|sine|-|${silence[*]} synth 600 sine 1000 vol 0.5"
  "sine-1|sine|-|-|1"
  "sweep|sweep|-|${silence[*]} synth 600 sine 20/20480 vol 0.5"
  "sweep-1|sweep|-|-|1"
  "white|white|-|${silence[*]} synth 600 whitenoise vol 0.5"
  "pink|pink|-|${silence[*]} synth 600 pinknoise vol 0.1"
  "peak|peak|-|-"
  "seek|seek|-|-"
  "stats|stats|-|$a $out stats|new"
)

sox "$a" -t s16 "$work/a.raw"
n=-n:26460000
for round in $(seq "$rounds"); do
  row_jobs "$round"
  sox_kernel soxk:gain "$work/a.raw" vol 0.5
  sox_kernel soxk:fade-lin "$work/a.raw" fade t 0 600 600
  sox_kernel soxk:fade-log "$work/a.raw" fade l 0 600 600
  sox_kernel soxk:revert "$work/a.raw" reverse
  sox_kernel soxk:sine "$n" synth 600 sine 1000 : vol 0.5
  sox_kernel soxk:sweep "$n" synth 600 sine 20/20480 : vol 0.5
  sox_kernel soxk:white "$n" synth 600 whitenoise : vol 0.5
  sox_kernel soxk:pink "$n" synth 600 pinknoise : vol 0.1
  while read -r which dir; do kernels "$which" "$dir/bench/edit_bench"; done < <(builds "$after" "$before" "$round")
done

copy=$(median after:BM_Memcpy) set0=$(median after:BM_Memset)
header
row "WavCopyTrac copy" "sox a.wav out.wav; memcpy" copy e2e:sox:copy BM_Copy "$copy"
row "WavCopyTrac MIX" "sox -m -v 1 a.wav -v 1 b.wav" mix e2e:sox:mix BM_Mix
row "WavMute" "sox vol 0; memset" mute e2e:sox:mute BM_Mute "$set0"
row "WavCopyTrac LIN 0.5 to 0.5" "sox vol 0.5" gain e2e:sox:gain BM_Gain "$(median soxk:gain)"
row "WavCopyTrac LIN 1 to 0" "sox fade t 0 600 600" fade-lin e2e:sox:fade-lin BM_FadeLin "$(median soxk:fade-lin)"
row "WavCopyTrac LOG 1 to 0" "sox fade l 0 600 600 (other curve)" fade-log e2e:sox:fade-log BM_FadeLog "$(median soxk:fade-log)"
row "WavRevert" "sox reverse" revert e2e:sox:revert BM_Revert "$(median soxk:revert)"
row "WavSinOsc 1000 Hz" "sox synth sine 1000" sine e2e:sox:sine BM_SinOsc "$(median soxk:sine)"
row "WavSinOsc 1000 Hz, 1 thread" "(as above)" sine-1 "" BM_SinOscOneThread
row "WavTestOsc" "sox synth sine 20/20480 (other sweep)" sweep e2e:sox:sweep BM_TestOsc "$(median soxk:sweep)"
row "WavTestOsc, 1 thread" "(as above)" sweep-1 "" BM_TestOscOneThread
row "WavWhiteNoiseOsc" "sox synth whitenoise" white e2e:sox:white BM_WhiteNoise "$(median soxk:white)"
row "WavPinkNoiseOsc" "sox synth pinknoise (other filter)" pink e2e:sox:pink BM_PinkNoise "$(median soxk:pink)"
row "WavPeak" "(no SoX equivalent)" peak "" BM_Peak
row "WavSeek (nothing found)" "(no SoX equivalent)" seek "" BM_Seek
row "WavStats" "sox stats; memcpy" stats e2e:sox:stats BM_Stats "$copy"
echo "SoX clips where the library wraps; its mix, fades and generators use floating point."
echo "Kernel ref: SoX's effect alone in memory (libsox); '-' for the mix, which SoX does outside its effects."
awk -v threads="$ours_threads" \
  -v sine_b="$(median e2e:before:sine)" -v sine_a="$(median e2e:after:sine)" \
  -v sweep_b="$(median e2e:before:sweep)" -v sweep_a="$(median e2e:after:sweep)" \
  -v ks_1="$(median after:BM_SinOscOneThread)" -v ks_a="$(median after:BM_SinOsc)" \
  -v kt_1="$(median after:BM_TestOscOneThread)" -v kt_a="$(median after:BM_TestOsc)" 'BEGIN {
  print ""
  printf "%-62s %8.2f\n", sprintf("WavSinOsc kernel, 1 thread / %d threads", threads), ks_1 / ks_a
  printf "%-62s %8.2f\n", sprintf("WavTestOsc kernel, 1 thread / %d threads", threads), kt_1 / kt_a
  if (sine_b != "nan") {
    printf "%-62s %8.2f   (target <= 0.6)\n", sprintf("WavSinOsc end to end, after (%d threads) / before (1 thread)", threads), sine_a / sine_b
    printf "%-62s %8.2f\n", sprintf("WavTestOsc end to end, after (%d threads) / before (1 thread)", threads), sweep_a / sweep_b
  } }'
