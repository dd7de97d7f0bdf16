#!/usr/bin/env bash
# The arm64 leg of the test suite: the library and its tests cross-compiled
# for 64-bit ARM (RelWithDebInfo) with Debian's g++-aarch64-linux-gnu against
# an arm64 system root, then every unit test and every script test run under
# qemu user emulation, the scripts by the arm64 regina of that root, on the
# NEON path and again on the plain one. The
# root is made once and kept under build/ (scripts/arm64-root.sh). Prints
# how long each step took.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${ONDUL_JOBS:-$(nproc)}
root=$PWD/build/arm64-root
dir=build/test-arm64

timed() {  # label, command...
  local label=$1 start=$SECONDS
  shift
  "$@"
  echo "== arm64 $label: $((SECONDS - start)) s"
}

cross_build() {
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DONDUL_ARM64_ROOT="$root" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== arm64 system root"
timed "system root" scripts/arm64-root.sh "$root"
echo "== arm64 build (RelWithDebInfo, cross-compiled)"
timed "cross build" cross_build
echo "== arm64 tests (under qemu)"
timed "tests under qemu" ctest --test-dir "$dir" -j "$jobs" --output-on-failure
echo "== arm64 tests under qemu, SIMD path plain (ONDUL_SIMD=plain)"
timed "tests under qemu, plain path" env ONDUL_SIMD=plain \
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
