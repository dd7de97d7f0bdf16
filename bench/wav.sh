#!/usr/bin/env bash
# Copying a 10-minute 16-bit WAV file, mono and stereo, through tracs
# (read, then write), against SoX and cp doing the same copy of the same file.
# usage: bench/wav.sh BUILD_DIR [BASELINE_BUILD_DIR]
#   BUILD_DIR: a Release build (its libondul.so is used). BASELINE_BUILD_DIR:
#   the same for an earlier commit, built in a directory of its own, e.g.
#     git archive 6a94560 | tar -x -C build/base-src
#     cmake -S build/base-src -B build/base -DCMAKE_BUILD_TYPE=Release -DONDUL_TESTS=OFF
#     cmake --build build/base -j4
#   Its rows appear as "before". ROUNDS (default 7) sets the rounds. The files
#   live in a new directory under TMPDIR; a TMPDIR on tmpfs takes the disk out.
#
# Two tables, each measured in rounds that run every command once in turn
# (interleaved), with medians over the rounds (and, end to end, the
# fastest round beside them):
# - end to end: whole processes, regina running bench/wav_copy.rexx against
#   "sox -D in.wav out.wav" (no dither: a plain copy too) and "cp in.wav
#   out.wav"; with the page faults and peak memory of each process. The
#   regina rows include starting the interpreter and the first touch of new
#   tracs; the row "WavLoadFuncs only" is the interpreter's fixed start-up
#   (regina loading the library and nothing else), which every script pays
#   and cp does not, and the row below it the copy with that start-up taken
#   off.
# - in process: the read and write calls on tracs allocated and touched
#   before the first round, through the library's own entry points, against
#   copy_file_range, the copy cp makes, in the same process.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 BUILD_DIR [BASELINE_BUILD_DIR]}
after=$(cd "$build" && pwd)
before=""
[ $# -ge 2 ] && before=$(cd "$2" && pwd)
rounds=${ROUNDS:-7}
for dir in "$after" $before; do
  [ -e "$dir/libondul.so" ] || { echo "no $dir/libondul.so" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -O2 -std=c++20 -o "$work/measure" "$here/measure.cpp"
c++ -O2 -std=c++20 -o "$work/wav_calls" "$here/wav_calls.cpp" -Wl,--no-as-needed -lregina -ldl
# The inputs, made by SoX (not timed).
sox -D -n -r 44100 -c 1 -b 16 "$work/mono.wav" synth 600 whitenoise vol 0.5
sox -D -n -r 44100 -c 2 -b 16 "$work/stereo.wav" synth 600 whitenoise pinknoise vol 0.5

cat >"$work/load.rexx" <<'REXX'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
REXX
commands=(after)
[ -n "$before" ] && commands+=(before)
commands+=(load sox cp)
run() {  # command layout: one measurement line
  local in=$work/$2.wav out=$work/$1-$2.wav
  case $1 in
    after) LD_LIBRARY_PATH=$after "$work/measure" regina "$here/wav_copy.rexx" "$in" "$out" ;;
    before) LD_LIBRARY_PATH=$before "$work/measure" regina "$here/wav_copy.rexx" "$in" "$out" ;;
    load) LD_LIBRARY_PATH=$after "$work/measure" regina "$work/load.rexx" ;;
    sox) "$work/measure" sox -D "$in" "$out" ;;
    cp) "$work/measure" cp "$in" "$out" ;;
  esac
}
for round in $(seq "$rounds"); do
  for layout in mono stereo; do
    for c in "${commands[@]}"; do
      echo "$c $layout $(run "$c" "$layout")"
    done
  done
done >"$work/e2e.txt"
for layout in mono stereo; do
  for c in after ${before:+before}; do
    cmp -s "$work/$layout.wav" "$work/$c-$layout.wav" ||
      { echo "$c: the $layout copy differs from its input" >&2; exit 1; }
  done
done

libs=("$after/libondul.so")
[ -n "$before" ] && libs+=("$before/libondul.so")
"$work/wav_calls" "$rounds" "$work" "${libs[@]}" >"$work/calls.txt"

median() {  # the median of the numbers on standard input
  sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
fastest() { sort -g | head -n 1; }
e2e() {  # command layout field(1 seconds, 2 faults, 3 peak KiB) [fastest]: its median or least
  awk -v c="$1" -v l="$2" -v f="$3" '$1 == c && $2 == l { print $(2 + f) }' "$work/e2e.txt" |
    "${4:-median}"
}
calls() {  # row name: median seconds
  awk -v n="$1" '{ s = $1; $1 = ""; sub(/^ /, ""); if ($0 == n) print s }' "$work/calls.txt"
}
label() {
  case $1 in
    after) echo "regina wav_copy.rexx, after" ;;
    before) echo "regina wav_copy.rexx, before" ;;
    load) echo "regina, WavLoadFuncs only (start-up)" ;;
    sox) echo "sox -D in.wav out.wav" ;;
    cp) echo "cp in.wav out.wav" ;;
  esac
}

echo "10 minutes at 44100 Hz, 16-bit: mono 52.9 MB, stereo 105.8 MB; medians of $rounds interleaved rounds"
echo "files in $(df --output=fstype "$work" | tail -n 1) ($(dirname "$work")); threads: ours 1, SoX 1, cp 1"
echo
printf "%-44s %8s %7s %7s %8s %7s %8s %9s\n" "end to end" "seconds" "/ cp" "/ sox" "fastest" "/ cp" \
  "faults" "peak MiB"
for layout in mono stereo; do
  echo "$layout"
  cp_s=$(e2e cp "$layout" 1)
  cp_f=$(e2e cp "$layout" 1 fastest)
  sox_s=$(e2e sox "$layout" 1)
  for c in "${commands[@]}"; do
    awk -v op="$(label "$c")" -v s="$(e2e "$c" "$layout" 1)" -v q="$(e2e "$c" "$layout" 1 fastest)" \
        -v f="$(e2e "$c" "$layout" 2)" -v m="$(e2e "$c" "$layout" 3)" -v cp="$cp_s" -v cpf="$cp_f" \
        -v sox="$sox_s" 'BEGIN {
      printf "  %-42s %8.3f %6.2fx %6.2fx %8.3f %6.2fx %8d %9.1f\n", op, s, s / cp, s / sox, q,
        q / cpf, f, m / 1024 }'
    if [ "$c" = load ]; then
      awk -v s="$(e2e after "$layout" 1)" -v l="$(e2e load "$layout" 1)" \
          -v q="$(e2e after "$layout" 1 fastest)" -v lq="$(e2e load "$layout" 1 fastest)" \
          -v cp="$cp_s" -v cpf="$cp_f" -v sox="$sox_s" 'BEGIN {
        printf "  %-42s %8.3f %6.2fx %6.2fx %8.3f %6.2fx\n", "after, less the start-up", s - l,
          (s - l) / cp, (s - l) / sox, q - lq, (q - lq) / cpf }'
    fi
  done
done
echo
printf "%-44s %8s %8s\n" "in process, tracs touched before" "seconds" "/ copy"
for layout in mono stereo; do
  echo "$layout"
  Layout=Mono
  [ "$layout" = stereo ] && Layout=Stereo
  copy_s=$(calls "copy_file_range $layout")
  rows=()
  for tag in 1 ${before:+2}; do
    when=after
    [ "$tag" = 2 ] && when=before
    for op in "WavRead$Layout + WavWrite$Layout" "WavRead$Layout" "WavWrite$Layout"; do
      awk -v op="$op, $when" -v s="$(calls "$op [$tag]")" -v c="$copy_s" 'BEGIN {
        printf "  %-42s %8.3f %7.2fx\n", op, s, s / c }'
    done
  done
  awk -v s="$copy_s" 'BEGIN { printf "  %-42s %8.3f %7.2fx\n", "copy_file_range of the file (what cp does)", s, 1 }'
done
echo
echo "targets: a read + write copy within 1.3x of cp (mono) and 1.5x (stereo), end to end and in process"
echo "fastest: the least of the rounds, against cp's least"
"$here/memory_note.sh"
