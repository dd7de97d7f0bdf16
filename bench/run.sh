#!/usr/bin/env bash
# Builds the benchmarks (Release) of this tree and of a baseline commit, and
# prints every comparison table, each measuring both builds in the same run.
# usage: bench/run.sh [AREA...]   (default: every area below)
# A table is bench/AREA.sh BUILD_DIR [BASELINE_BUILD_DIR]; a new table is one
# more script of that form and one more word in the list.
set -eu
cd "$(dirname "$0")/.."
areas=("$@")
[ ${#areas[@]} -gt 0 ] || areas=(wav edit fx trac spectral grapheq vocoder import)
baseline=${ONDUL_BENCH_BASELINE:-6a94560}  # the tree before the vector kernels
scripts/setup.sh

build() {  # SOURCE_DIR BUILD_DIR
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DONDUL_TESTS=OFF -DONDUL_BENCH=ON >/dev/null
  cmake --build "$2" -j 4 >/dev/null
}
dir=build/bench
build . "$dir"
# The baseline from git itself, in a directory of its own (no checkout).
base=build/bench-baseline
rm -rf "$base/src"
mkdir -p "$base/src"
git archive "$baseline" | tar -x -C "$base/src"
build "$base/src" "$base/build"

for area in "${areas[@]}"; do
  echo "== $area (after: this tree; before: $baseline)"
  bench/$area.sh "$dir" "$base/build"
  echo
done
