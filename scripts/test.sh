#!/usr/bin/env bash
# The whole test suite: unit and script tests against a plain build and
# against a build under AddressSanitizer and UndefinedBehaviorSanitizer,
# with a short run of each fuzz target between the two.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

run_suite() {  # variant, sanitize
  local dir=build/test-$1
  echo "== $1 build"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDUL_SANITIZE=$2 >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $1 tests"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

run_suite plain OFF
echo "== fuzzing"
tests/fuzz/run.sh build/fuzz
# Last, so that the runner's closing lines are the sanitized suite's.
run_suite sanitized ON
