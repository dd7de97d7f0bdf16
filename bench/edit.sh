#!/usr/bin/env bash
# The editors and generators against SoX on 10 minutes of 44100 Hz mono
# audio (26,460,000 samples), end to end and kernel against kernel, before
# and after, measured in interleaved rounds (medians of five; after and before
# take turns to go first).
# usage: bench/edit.sh BUILD_DIR [BASELINE_BUILD_DIR]   (Release, -DONDUL_BENCH=ON)
# End to end: bench/job.rexx under regina (read the WAV, edit, write a WAV)
# against the sox -D command doing the same job on the same file (-D: no
# dither, which the library does not do). Kernel: our routine in memory
# (Google Benchmark) against the SoX effect alone, its run minus its plain
# copy run (for two inputs: the copy of the first plus a read of the
# second; for generators: writing as much silence); copy and mute against
# memcpy and memset, the levels (WavStats) against a memcpy of the same
# bytes. ref/us above 1: ours is faster.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh" edit_bench "$@"

# The inputs, made by SoX (not timed).
sox -D -n -r 44100 -b 16 -c 1 "$work/a.wav" synth 600 sine 440 vol 0.5
sox -D -n -r 44100 -b 16 -c 1 "$work/b.wav" synth 600 pinknoise vol 0.5
a=$work/a.wav b=$work/b.wav out=$work/out.wav
silence=(-n -r 44100 -b 16 -c 1 "$out")

# id, job operation, second input (or -), SoX arguments after "sox -D" (or -)
rows=(
  "copy|copy|-|$a $out"
  "mix|mix|$b|-m -v 1 $a -v 1 $b $out"
  "mute|mute|-|$a $out vol 0"
  "gain|gain|-|$a $out vol 0.5"
  "fade-lin|fade-lin|-|$a $out fade t 0 600 600"
  "fade-log|fade-log|-|$a $out fade l 0 600 600"
  "revert|revert|-|$a $out reverse"
  "sine|sine|-|${silence[*]} synth 600 sine 1000 vol 0.5"
  "sweep|sweep|-|${silence[*]} synth 600 sine 20/20480 vol 0.5"
  "white|white|-|${silence[*]} synth 600 whitenoise vol 0.5"
  "pink|pink|-|${silence[*]} synth 600 pinknoise vol 0.1"
  "peak|peak|-|-"
  "seek|seek|-|-"
  "stats|stats|-|$a $out stats"
)

for round in $(seq "$rounds"); do
  row_jobs "$round"
  job "sox:copy" sox -D "$a" "$out"
  job "sox:read" sox -D "$b" -n
  job "sox:silence" sox -D "${silence[@]}" trim 0 600
  while read -r which dir; do kernels "$which" "$dir/bench/edit_bench"; done < <(builds "$after" "$before" "$round")
done

copy=$(median after:BM_Memcpy) set0=$(median after:BM_Memset)
header
row "WavCopyTrac copy" "sox a.wav out.wav; memcpy" copy e2e:sox:copy BM_Copy "$copy"
row "WavCopyTrac MIX" "sox -m -v 1 a.wav -v 1 b.wav" mix e2e:sox:mix BM_Mix "$(effect_ns e2e:sox:mix sox:copy sox:read)"
row "WavMute" "sox vol 0; memset" mute e2e:sox:mute BM_Mute "$set0"
row "WavCopyTrac LIN 0.5 to 0.5" "sox vol 0.5" gain e2e:sox:gain BM_Gain "$(effect_ns e2e:sox:gain sox:copy)"
row "WavCopyTrac LIN 1 to 0" "sox fade t 0 600 600" fade-lin e2e:sox:fade-lin BM_FadeLin "$(effect_ns e2e:sox:fade-lin sox:copy)"
row "WavCopyTrac LOG 1 to 0" "sox fade l 0 600 600 (other curve)" fade-log e2e:sox:fade-log BM_FadeLog "$(effect_ns e2e:sox:fade-log sox:copy)"
row "WavRevert" "sox reverse" revert e2e:sox:revert BM_Revert "$(effect_ns e2e:sox:revert sox:copy)"
row "WavSinOsc 1000 Hz" "sox synth sine 1000" sine e2e:sox:sine BM_SinOsc "$(effect_ns e2e:sox:sine sox:silence)"
row "WavTestOsc" "sox synth sine 20/20480 (other sweep)" sweep e2e:sox:sweep BM_TestOsc "$(effect_ns e2e:sox:sweep sox:silence)"
row "WavWhiteNoiseOsc" "sox synth whitenoise" white e2e:sox:white BM_WhiteNoise "$(effect_ns e2e:sox:white sox:silence)"
row "WavPinkNoiseOsc" "sox synth pinknoise (other filter)" pink e2e:sox:pink BM_PinkNoise "$(effect_ns e2e:sox:pink sox:silence)"
row "WavPeak" "(no SoX equivalent)" peak "" BM_Peak
row "WavSeek (nothing found)" "(no SoX equivalent)" seek "" BM_Seek
row "WavStats" "sox stats; memcpy" stats e2e:sox:stats BM_Stats "$copy"
echo "SoX clips where the library wraps; its mix, fades and generators use floating point."
echo "Kernel ref '-': the SoX effect is not above a tenth of its whole run (not measurable this way)."
