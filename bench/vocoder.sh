#!/usr/bin/env bash
# Speed of WavVocoder against "sox noisered" on the same 60 s of 44100 Hz
# mono audio (a 1000 Hz tone in white noise, 2,646,000 samples).
# usage: bench/vocoder.sh BUILD_DIR [--counts] [--against LABEL=BUILD_DIR]...
#   (a Release build with -DONDUL_BENCH=ON; --counts adds the table of
#   samples in which the fast gate and the plain reference differ, none
#   since the fast gate is exact; each --against adds the library of
#   another build to the ten-minute end-to-end rows, run on one thread, as
#   a build from before the gate took threads runs)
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
#     stepped with libm, frames recomputed, libm calls per frame;
#   on threads: the gate in memory as WavVocoder runs it, on one thread
#     (ONDUL_THREADS=1) and on all the process may use, and end to end over
#     ten minutes (26,460,000 samples), interleaved with the --against
#     builds.
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR [--counts] [--against LABEL=BUILD_DIR]...}" && pwd)
shift
counts=no
labels=() builds=()
while [ $# -gt 0 ]; do
  case $1 in
    --counts) counts=yes ;;
    --against)
      labels+=("${2%%=*}")
      builds+=("$(cd "${2#*=}" && pwd)")
      shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
bench=$build/bench/vocoder_bench
[ -x "$bench" ] || { echo "no $bench: build with -DONDUL_BENCH=ON" >&2; exit 1; }
samples=2646000
threshold=2  # millionths of full scale: above the hiss's bins, far below the tone's
# The threads WavVocoder takes here: those the process may use (ONDUL_THREADS
# caps them).
all=$(head -c 2 /dev/zero | "$bench" threads /dev/stdin 0 2>/dev/null | awk '{ print $2 }' || true)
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

echo "threads: ours $all end to end (WavVocoder's own), 1 in the kernel rows (the gate with a profile runs on the calling thread); SoX 1"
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

# On threads: ten minutes of the same kind of audio.
long=26460000
long_span=$((410 * (10 * long / 4096 - 1) + 4096))
sox -D -n -r 44100 -b 16 -c 1 tone10.wav synth 600 sine 1000 vol 0.5
sox -D -n -r 44100 -b 16 -c 1 hiss10.wav synth 600 whitenoise vol 0.05
sox -D -m -v 1 tone10.wav -v 1 hiss10.wav -b 16 in10.wav
sox in10.wav -t s16 in10.raw
rm tone10.wav hiss10.wav
cat >gate10.rexx <<REXX
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac($long_span); q = WavAllocTrac($long_span)
call WavReadMono 'in10.wav', p
call WavMute q, $long_span
call WavVocoder p, q, $long, $threshold
call WavWriteMono 'ours10.wav', q, $long
REXX
grep -v WavVocoder gate10.rexx | sed 's/ours10.wav/bare10.wav/' >bare10.rexx
: >threads_1; : >threads_all; : >e2e_all; : >e2e_1; : >bare10_s
for k in "${!labels[@]}"; do : >"against_$k"; done
for i in 1 2 3 4 5; do
  ONDUL_THREADS=1 "$bench" threads in10.raw $threshold | awk '{ print $1 }' >>threads_1
  (unset ONDUL_THREADS; "$bench" threads in10.raw $threshold | awk '{ print $1 }' >>threads_all)
  (unset ONDUL_THREADS; seconds regina ./gate10.rexx >>e2e_all)
  ONDUL_THREADS=1 seconds regina ./gate10.rexx >>e2e_1
  seconds regina ./bare10.rexx >>bare10_s
  for k in "${!labels[@]}"; do
    LD_LIBRARY_PATH=${builds[$k]} ONDUL_THREADS=1 seconds regina ./gate10.rexx >>"against_$k"
  done
done
[ -s ours10.wav ] || { echo "the ten-minute script wrote no file" >&2; exit 1; }
echo
echo "on threads: 600 s, 44100 Hz mono, threshold 2 (medians of 5, interleaved); this process may use $all threads"
printf "%-58s %10s %9s\n" "" "Msample/s" "seconds"
k1=$(median <threads_1); ka=$(median <threads_all)
printf "%-58s %10.1f %9.3f\n" "kernel: the gate in memory, 1 thread" "$(echo "$k1 / 1000000" | bc -l)" "$(echo "$long / $k1" | bc -l)"
printf "%-58s %10.1f %9.3f\n" "kernel: the gate in memory, $all threads" "$(echo "$ka / 1000000" | bc -l)" "$(echo "$long / $ka" | bc -l)"
e1=$(median <e2e_1); ea=$(median <e2e_all); b10=$(median <bare10_s)
printf "%-58s %10.1f %9.3f\n" "end to end: this build, 1 thread" "$(echo "$long / $e1 / 1000000" | bc -l)" "$e1"
printf "%-58s %10.1f %9.3f\n" "end to end: this build, $all threads" "$(echo "$long / $ea / 1000000" | bc -l)" "$ea"
for k in "${!labels[@]}"; do
  ek=$(median <"against_$k")
  printf "%-58s %10.1f %9.3f   (this build on %d threads: %.2f of it)\n" "end to end: ${labels[$k]}, 1 thread" \
    "$(echo "$long / $ek / 1000000" | bc -l)" "$ek" "$all" "$(echo "$ea / $ek" | bc -l)"
done
printf "%-58s %10s %9.3f\n" "end to end: the same script without WavVocoder" "" "$b10"

if [ $counts = yes ]; then
  echo
  "$bench" counts 60
fi
