#!/usr/bin/env bash
# Runs one script on two interpreter threads of the test host and compares
# its whole standard output with the expected file beside it (NAME.out).
# usage: run.sh HOST SCRIPT.rexx LIBRARY_DIR
set -u
host=$1 script=$2 libdir=$3
expected=${script%.rexx}.out
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export REGINA_OPTIONS=NOEXT_COMMANDS_AS_FUNCS
export REGINA_MACROS=$(cd "$(dirname "$0")/../e2e/lib" && pwd)
# A sanitized host carries the runtimes itself; the interpreter's own
# allocations are not ours to check for leaks.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

cd "$work"
"$host" "$script" >"$work/stdout" 2>"$work/stderr"
status=$?
if ! cmp -s "$expected" "$work/stdout"; then
  echo "output of $(basename "$script") differs from $(basename "$expected"):"
  diff -u "$expected" "$work/stdout" | head -n 80
  cat "$work/stderr"
  exit 1
fi
if [ -s "$work/stderr" ]; then
  echo "unexpected standard error output:"
  cat "$work/stderr"
  exit 1
fi
exit $status
