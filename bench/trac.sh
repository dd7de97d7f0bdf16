#!/usr/bin/env bash
# Trac memory before and after: the time and page faults of allocating and
# muting a 10-minute trac (26,460,000 samples, 52.9 MB), end to end (a whole
# regina script) and in memory (bench/trac_bench), and the cost of 2,000
# allocations with none and with 20,000 tracs live. "before" is the build of
# the commit BASELINE (default 6a94560, the registry before leases and
# mapped blocks), made here in its own directory with the same trac_bench.
# usage: bench/trac.sh BUILD_DIR [BASELINE]   (BUILD_DIR: a Release build
#        with -DONDUL_BENCH=ON)
# Before and after runs alternate; every figure is the median of 7 runs.
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR [BASELINE]}" && pwd)
baseline=${2:-6a94560}
# bench/run.sh hands every table the baseline's build directory; this table
# needs the baseline with trac_bench added, and builds it from the commit.
[ ! -d "$baseline" ] || baseline=${ONDUL_BENCH_BASELINE:-6a94560}
[ -x "$build/bench/trac_bench" ] || { echo "no $build/bench/trac_bench: build with -DONDUL_BENCH=ON" >&2; exit 1; }
root=$(cd "$(dirname "$0")/.." && pwd)
runs=7

# The baseline, built once per commit in a directory of its own.
old=$root/build/trac-baseline-$baseline
if [ ! -x "$old/build/bench/trac_bench" ]; then
  rm -rf "$old"
  mkdir -p "$old/src"
  git -C "$root" archive "$baseline" | tar -x -C "$old/src"
  cp "$root/bench/trac_bench.cpp" "$old/src/bench/"
  cmake -S "$old/src" -B "$old/build" -DCMAKE_BUILD_TYPE=Release -DONDUL_TESTS=OFF \
    -DONDUL_BENCH=ON >/dev/null
  cmake --build "$old/build" -j 4 --target ondul trac_bench >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/mute.rexx" <<'REXX'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
n = 26460000
p = WavAllocTrac(n)
call WavMute p, n
call WavDropTrac p
REXX
cat >"$work/load.rexx" <<'REXX'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
REXX

script() {  # library dir, script, output tag: appends "ms faults" to the tag's file
  local start end
  start=$(date +%s%N)
  LD_LIBRARY_PATH=$1 /usr/bin/time -f %R -o "$work/faults" regina "$work/$2" >/dev/null
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(cat "$work/faults")" |
    awk '{ printf "%.2f %d\n", $1 / 1e3, $2 }' >>"$work/$3"
}
kernels() {  # build dir, output tag: one JSON file per run
  "$1/bench/trac_bench" --benchmark_format=json --benchmark_min_time=0.2 \
    >"$work/$2.$i.json" 2>/dev/null
}
for i in $(seq $runs); do
  script "$old/build" mute.rexx e2e.before
  script "$build" mute.rexx e2e.after
  script "$old/build" load.rexx load.before
  script "$build" load.rexx load.after
  kernels "$old/build" before
  kernels "$build" after
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
fastest() { sort -g | head -n 1; }
column() { awk -v c="$2" '{ print $c }' "$work/$1" | "${3:-median}"; }
kernel() {  # tag, benchmark, field (real_time or faults)
  for f in "$work/$1".*.json; do
    jq -r --arg n "BM_$2/real_time" --arg k "$3" '.benchmarks[] | select(.name == $n) | .[$k] // 0' "$f"
  done | median
}
row() {  # label, before ms, before faults, after ms, after faults
  awk -v l="$1" -v bm="$2" -v bf="$3" -v am="$4" -v af="$5" 'BEGIN {
    printf "%-46s %10.2f %9d %10.2f %9d %8.2fx\n", l, bm, bf, am, af, bm / am }'
}
e2e_row() {  # label, tag [, median or fastest]
  row "$1" "$(column "$2.before" 1 "${3:-}")" "$(column "$2.before" 2 "${3:-}")" \
    "$(column "$2.after" 1 "${3:-}")" "$(column "$2.after" 2 "${3:-}")"
}
kernel_row() {
  row "$1" "$(kernel before "$2" real_time)" "$(kernel before "$2" faults)" \
    "$(kernel after "$2" real_time)" "$(kernel after "$2" faults)"
}

echo "before: $baseline; after: this build; medians of $runs runs, interleaved; 1 thread"
printf "%-46s %10s %9s %10s %9s %9s\n" "10-minute trac, 26,460,000 samples" "before ms" "faults" "after ms" "faults" "speed-up"
e2e_row "end to end: regina, WavAllocTrac+WavMute+Drop" e2e
e2e_row "end to end: regina, WavLoadFuncs only" load
e2e_row "end to end, fastest run: alloc+mute+drop" e2e fastest
kernel_row "kernel: allocate, mute, release" AllocMute
kernel_row "kernel: allocate, release" Alloc
kernel_row "kernel: 2,000 allocations+drops, 0 live" Allocations/0
kernel_row "kernel: 2,000 allocations+drops, 20,000 live" Allocations/20000
echo "faults: minor page faults of the whole process (end to end) or per iteration (kernel)"
"$root/bench/memory_note.sh"
