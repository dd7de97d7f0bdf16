#!/usr/bin/env bash
# The whole test suite: unit and script tests against a plain build
# (RelWithDebInfo, -O2), once more under each other SIMD path the processor
# has (AVX2 where the best is AVX-512: all but the address-space sweeps,
# which no path changes and which would double that run's time) and once
# more with every call on its calling thread
# (ONDUL_THREADS=1); a Release build (-O3, where the optimiser sees further and warns of
# more); builds for x86-64-v3 and for this very processor (-march=native),
# whose fused multiply-adds must change no result; a build for 64-bit ARM
# run under qemu (scripts/test-arm64.sh; ONDUL_SKIP_ARM64=1 leaves it out);
# the README's shell commands, in a copy of the tree (tests/doc_commands.sh);
# the Debian package of the Release build, made and its contents and
# dependencies checked (scripts/check-deb.sh; ONDUL_DEB_INSTALL=1 also
# installs it on a fresh Debian 12 in a chroot, about a minute more); and a
# build under AddressSanitizer and UndefinedBehaviorSanitizer, with a short
# run of each fuzz target and the interpreter-thread test under
# ThreadSanitizer before the last one.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${ONDUL_JOBS:-$(nproc)}

run_suite() {  # variant, build type, sanitize, [more cmake arguments]
  local dir=build/test-$1
  echo "== $1 build ($2${4:+ $4})"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=$2 -DONDUL_SANITIZE=$3 "${@:4}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $1 tests"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

# The vector paths below the processor's best (which the runs above take),
# a line each: the path, then any arguments of its ctest run.
has_flags() {
  local flag
  for flag; do grep -qw "$flag" /proc/cpuinfo || return 1; done
}
lower_paths() {
  if has_flags avx512f avx512bw avx512dq avx512vl; then echo "avx2 -E ^address_space"; fi
  if has_flags avx2 fma; then echo sse2; fi
  echo plain
}

run_suite plain RelWithDebInfo OFF
mapfile -t forced < <(lower_paths)
for line in "${forced[@]}"; do
  read -r path arguments <<<"$line"
  echo "== plain tests, SIMD path $path (ONDUL_SIMD=$path${arguments:+; ctest $arguments})"
  # shellcheck disable=SC2086  # the arguments are words
  ONDUL_SIMD=$path ctest --test-dir build/test-plain -j "$jobs" --output-on-failure $arguments
done
echo "== plain tests, every call on one thread (ONDUL_THREADS=1)"
ONDUL_THREADS=1 ctest --test-dir build/test-plain -j "$jobs" --output-on-failure
echo "== the README's commands (tests/doc_commands.sh)"
tests/doc_commands.sh >build/doc_commands.log 2>&1 || { cat build/doc_commands.log; exit 1; }
grep -e '^made ' build/doc_commands.log
run_suite release Release OFF
echo "== Debian package of the release build"
if [ "${ONDUL_DEB_INSTALL:-0}" != 0 ]; then
  scripts/check-deb.sh build/test-release --install
else
  scripts/check-deb.sh build/test-release
fi
if grep -qw avx2 /proc/cpuinfo && grep -qw fma /proc/cpuinfo && grep -qw bmi2 /proc/cpuinfo; then
  run_suite x86-64-v3 RelWithDebInfo OFF -DCMAKE_CXX_FLAGS=-march=x86-64-v3
else
  echo "== x86-64-v3 build skipped: this processor cannot run it"
fi
run_suite native RelWithDebInfo OFF -DCMAKE_CXX_FLAGS=-march=native
if [ "${ONDUL_SKIP_ARM64:-0}" != 0 ]; then
  echo "== arm64 leg skipped (ONDUL_SKIP_ARM64 is set)"
else
  scripts/test-arm64.sh
fi
# Two interpreter threads loading the family and filtering at once, with
# the library and the test host under ThreadSanitizer (regina's own library
# is not instrumented; the runner preloads the runtime). Not the script that
# starts a command: the child that the multi-threaded host forks for it does
# not survive the sanitizer's runtime.
echo "== thread-sanitized build"
cmake -S . -B build/test-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDUL_TSAN=ON >/dev/null
cmake --build build/test-tsan -j "$jobs" --target ondul rexx_threads
echo "== thread-sanitized tests"
ctest --test-dir build/test-tsan -R '^threads\.(load_at_once|long_calls_at_once)$' --output-on-failure
echo "== fuzzing"
tests/fuzz/run.sh build/fuzz
# Last, so that the runner's closing lines are the sanitized suite's.
run_suite sanitized RelWithDebInfo ON
