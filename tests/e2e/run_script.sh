#!/usr/bin/env bash
# Runs one REXX script under regina with the library of a build and compares
# its whole standard output with the expected file beside it (NAME.out).
# usage: run_script.sh SCRIPT.rexx LIBRARY_DIR [SANITIZED [HOST]]
# SANITIZED: OFF, ON (AddressSanitizer and UndefinedBehaviorSanitizer) or
# THREAD (ThreadSanitizer), as the library was built.
# HOST: a program that runs the script in place of regina (the thread tests).
# Under user emulation (a cross build) ONDUL_EMULATED is set, and
# ONDUL_TARGET_BIN names a directory whose regina runs the target's one: it
# comes first on PATH, for the script and for any regina the script starts.
set -u
script=$1 libdir=$2 sanitized=${3:-OFF} host=${4:-regina}
expected=${script%.rexx}.out
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -z "${ONDUL_TARGET_BIN:-}" ] || export PATH=$ONDUL_TARGET_BIN:$PATH
export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
# An unknown function name must raise error 43, not run as a shell command.
export REGINA_OPTIONS=NOEXT_COMMANDS_AS_FUNCS
here=$(cd "$(dirname "$script")" && pwd)
export ONDUL_TESTDATA=$here/data
# The helpers the scripts share, one external routine a file. Regina looks a
# routine up under its name as called: an unquoted name is in capitals, and
# so are the file names (TRY.rexx for call try).
export REGINA_MACROS=$(cd "$(dirname "$0")" && pwd)/lib
if [ "$sanitized" = ON ]; then
  # The interpreter is not built with the sanitizers: preload their runtimes.
  here_lib=$(cd "$(dirname "$0")" && pwd)
  export LD_PRELOAD="$(g++ -print-file-name=libasan.so):$(g++ -print-file-name=libubsan.so)"
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:suppressions=$here_lib/asan.supp
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
elif [ "$sanitized" = THREAD ]; then
  # A report fails the test (its exit status, and the text on standard error).
  export LD_PRELOAD="$(g++ -print-file-name=libtsan.so)"
  export TSAN_OPTIONS=halt_on_error=1
fi

# A script with a NAME.limit file runs with the library's memory limited to
# that many bytes beyond what the interpreter itself needs: as a limit on
# the address space of the process (RLIMIT_AS) in a plain build; as the
# library's own limit on the memory it counts under the sanitizers, whose
# shadow memory needs more address space than any such limit leaves, and
# under emulation, where the emulator keeps no RLIMIT_AS for its guest and
# ulimit -v would limit the emulator's own memory instead.
limit_file=${script%.rexx}.limit
limit_kib=unlimited
if [ -f "$limit_file" ]; then
  limit=$(cat "$limit_file")
  if [ "$sanitized" != OFF ] || [ -n "${ONDUL_EMULATED:-}" ]; then
    export ONDUL_TEST_MEMORY_LIMIT=$limit
  else
    base_kib=$(cd "$work" && regina "$here/lib/VMPEAK.rexx" | tail -n 1)
    limit_kib=$((base_kib + limit / 1024))
  fi
fi

cd "$work"
(ulimit -v "$limit_kib" && exec "$host" "$script") >"$work/stdout" 2>"$work/stderr"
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
