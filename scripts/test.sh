#!/usr/bin/env bash
# The whole test suite: unit and script tests against a plain build and
# against a build under AddressSanitizer and UndefinedBehaviorSanitizer,
# then a short run of each fuzz target.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

for variant in plain sanitized; do
  dir=build/test-$variant
  sanitize=OFF
  [ $variant = sanitized ] && sanitize=ON
  echo "== $variant build"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDUL_SANITIZE=$sanitize >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $variant tests"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
done

if [ -x tests/fuzz/run.sh ]; then
  echo "== fuzzing"
  tests/fuzz/run.sh build/fuzz
fi
