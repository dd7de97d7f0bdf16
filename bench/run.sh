#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints every comparison table: WAV
# files, editors and generators, filters and effects, trac memory, the
# analysis, the equaliser, the vocoder, import of sound files.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=build/bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DONDUL_TESTS=OFF -DONDUL_BENCH=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
for area in wav edit fx trac spectral grapheq vocoder import; do
  echo "== $area"
  bench/$area.sh "$dir"
  echo
done
