#!/usr/bin/env bash
# Speed of WavVocoder against "sox noisered" on the same 60 s of 44100 Hz
# mono audio (a 1000 Hz tone in white noise, 2,646,000 samples).
# usage: bench/vocoder.sh BUILD_DIR [--counts]
#   (a Release build with -DONDUL_BENCH=ON; --counts adds the table of
#   samples in which the fast gate and the plain reference differ, none
#   since the fast gate is exact)
# The two are not the same algorithm: noisered subtracts a noise profile
# learnt from a noise-only file, WavVocoder silences every bin below a fixed
# threshold. Both are what a user reaches for to take hiss off a recording.
# Runs alternate, ours then SoX's, five of each; the figures are medians.
#   end to end: a regina script that reads the WAV file, runs WavVocoder and
#     writes a WAV file, against "sox -D in.wav out.wav noisered prof 0.21";
#   the same script without the WavVocoder call: what the end-to-end run
#     spends besides the gate (interpreter start-up, reading, muting the
#     destination, which also takes its first-touch page faults, writing);
#   kernel: the gate alone in memory on one core (with the shares of its time
#     in the two transforms and in the polar pass), against noisered alone in
#     memory (bench/sox_kernel, through libsox); and how often
#     the exact fast gate took the definition's own steps: bins per frame
#     stepped with libm, frames recomputed, libm calls per frame.
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR [--counts]}" && pwd)
bench=$build/bench/vocoder_bench
[ -x "$bench" ] || { echo "no $bench: build with -DONDUL_BENCH=ON" >&2; exit 1; }
samples=2646000
threshold=2  # millionths of full scale: above the hiss's bins, far below the tone's
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The audio and SoX's noise profile, made by SoX (not timed).
sox -D -n -r 44100 -b 16 -c 1 tone.wav synth 60 sine 1000 vol 0.5
sox -D -n -r 44100 -b 16 -c 1 hiss.wav synth 60 whitenoise vol 0.05
sox -D -m -v 1 tone.wav -v 1 hiss.wav -b 16 in.wav
sox hiss.wav -n noiseprof hiss.prof
sox in.wav -t s16 in.raw
cat >gate.rexx <<REXX
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac($samples); q = WavAllocTrac($samples)
call WavReadMono 'in.wav', p
call WavMute q, $samples
call WavVocoder p, q, $samples, $threshold
call WavWriteMono 'ours.wav', q, $samples
REXX
grep -v WavVocoder gate.rexx | sed 's/ours.wav/bare.wav/' >bare.rexx
export LD_LIBRARY_PATH=$build${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}

seconds() {  # wall time of one run of a command
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$start $end" | awk '{ print ($2 - $1) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for i in 1 2 3 4 5; do
  seconds regina ./gate.rexx >>ours_s
  seconds regina ./bare.rexx >>bare_s
  seconds sox -D in.wav sox.wav noisered hiss.prof 0.21 >>sox_s
  "$bench" kernel in.raw $threshold >>kernel
  "$build/bench/sox_kernel" in.raw noisered hiss.prof 0.21 >>noisered_s
done
[ -s ours.wav ] || { echo "the script wrote no file" >&2; exit 1; }
ours_s=$(median <ours_s)
bare_s=$(median <bare_s)
sox_s=$(median <sox_s)
noisered_s=$(median <noisered_s)
kernel=$(sort -g kernel | sed -n 3p)  # median by speed, with its shares
reference=$("$bench" reference in.raw $threshold)

echo "threads: ours 1 (WavVocoder does not split its work over threads yet); SoX 1"
awk -v n=$samples -v ours="$ours_s" -v bare="$bare_s" -v sox="$sox_s" -v alone_s="$noisered_s" -v k="$kernel" \
    -v r="$reference" 'BEGIN {
  split(k, kv, " "); split(r, rv, " ")
  e = n / ours / 1e6; s = n / sox / 1e6; kr = kv[1] / 1e6
  alone = n / alone_s / 1e6
  printf "%-58s %10s %9s\n", "60 s, 44100 Hz mono, threshold 2 (medians of 5)", "Msample/s", "ours/SoX"
  printf "%-58s %10.1f %8.2fx\n", "end to end: regina, read + WavVocoder + write", e, e / s
  printf "%-58s %10.1f\n", "end to end: sox -D in.wav out.wav noisered prof 0.21", s
  printf "%-58s %9.0f ms\n", "end to end: the same script without WavVocoder", 1000 * bare
  printf "%-58s %10.1f %8.2fx\n", sprintf("kernel: the gate in memory, one core (transforms %.0f%%, polar %.0f%%)", 100 * kv[2], 100 * kv[3]), kr, alone ? kr / alone : 0
  printf "%-58s %10.1f\n", "kernel: bins per frame stepped with libm", kv[5]
  printf "%-58s %10d\n", sprintf("kernel: frames recomputed (of %d)", int(10 * n / 4096)), kv[6]
  printf "%-58s %10.1f\n", "kernel: libm calls per frame", kv[7]
  printf "%-58s %10.1f\n", "kernel: noisered alone in memory (libsox)", alone
  printf "%-58s %10.1f\n", "the plain reference in memory (one run)", rv[1] / 1e6
  print "targets: end to end at least 2x sox noisered; kernel at least 10 Msample/s" }'

if [ "${2:-}" = --counts ]; then
  echo
  "$bench" counts 60
fi
