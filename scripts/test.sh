#!/usr/bin/env bash
# The whole test suite: unit and script tests against a plain build
# (RelWithDebInfo, -O2), a Release build (-O3, where the optimiser sees
# further and warns of more), a build for 64-bit ARM run under qemu
# (scripts/test-arm64.sh; ONDUL_SKIP_ARM64=1 leaves it out) and a build
# under AddressSanitizer and UndefinedBehaviorSanitizer, with a short run of
# each fuzz target before the last one.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${ONDUL_JOBS:-$(nproc)}

run_suite() {  # variant, build type, sanitize
  local dir=build/test-$1
  echo "== $1 build ($2)"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=$2 -DONDUL_SANITIZE=$3 >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $1 tests"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

run_suite plain RelWithDebInfo OFF
run_suite release Release OFF
if [ "${ONDUL_SKIP_ARM64:-0}" != 0 ]; then
  echo "== arm64 leg skipped (ONDUL_SKIP_ARM64 is set)"
else
  scripts/test-arm64.sh
fi
echo "== fuzzing"
tests/fuzz/run.sh build/fuzz
# Last, so that the runner's closing lines are the sanitized suite's.
run_suite sanitized RelWithDebInfo ON
