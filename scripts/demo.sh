#!/usr/bin/env bash
# Builds Ondul and runs the demo script with the library of that build: no
# test tools and no installation are needed. The demo's file is written to
# build/demo/, and its path is printed at the end.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh build
dir=build/demo
cmake -S . -B "$dir/lib" -DCMAKE_BUILD_TYPE=Release -DONDUL_TESTS=OFF >/dev/null
cmake --build "$dir/lib" -j "$(nproc)"
mkdir -p "$dir/out"
out=$(cd "$dir/out" && pwd)
(cd "$out" && LD_LIBRARY_PATH="$OLDPWD/$dir/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
   regina "$OLDPWD/examples/demo.rexx")
echo "wrote $out/demo.wav"
