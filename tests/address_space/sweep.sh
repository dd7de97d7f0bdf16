#!/usr/bin/env bash
# Runs the scripts of this folder under limits on the address space of the
# interpreter's process (prlimit --as), from below what the interpreter
# with the library loaded needs up to where every call succeeds, and checks
# that every run ends its script ("end of script", its last line) and none
# ends by a signal: every call into FFTW, libsoxr and libsndfile's codecs
# either had its memory or was answered without it.
#   graph_eq.rexx  the 256-band equaliser on 10 minutes (or the samples
#                  given)
#   import.rexx    a resampling import of 10 minutes of 48 kHz stereo
#   export.rexx    MP3, Ogg and FLAC exports of a second of stereo
# Limits are offsets in KiB from the peak address space of the interpreter
# that has loaded the library (tests/e2e/lib/VMPEAK.rexx), measured first.
#
# ci:   fixed lists of limits around the regions where the libraries
#       allocate, as the long sweep found them (a few seconds in all)
# long: a coarse sweep of each script's whole range, then a fine one
#       between every two neighbouring limits whose outcome differs; prints
#       every run (several minutes: the equaliser's direct form, taken where
#       the FFT's memory cannot be had, takes a minute for 10 minutes)
# usage: sweep.sh LIBRARY_DIR SANITIZED [ci|long]
# Exit status 77 (skipped) under the sanitizers, whose shadow memory needs
# more address space than any of these limits leaves, and under an emulator
# (ONDUL_EMULATED=1), whose own address space the limit would bound.
set -u
libdir=$1 sanitized=$2 mode=${3:-ci}
if [ "$sanitized" != OFF ]; then
  echo "skipped: the sanitizers' shadow memory needs more address space than the limits leave"
  exit 77
fi
if [ "${ONDUL_EMULATED:-0}" = 1 ]; then
  echo "skipped: under an emulator the limit would bound the emulator's address space"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
# A library that cannot be loaded must not turn its calls into commands.
export REGINA_OPTIONS=NOEXT_COMMANDS_AS_FUNCS
jobs=${ONDUL_JOBS:-4}

base_kib=$(cd "$work" && regina "$here/../e2e/lib/VMPEAK.rexx" | tail -n 1)
sox -D -V1 -r 48000 -n -c 2 -b 16 "$work/in48.wav" synth 600 sine 441 sine 882 vol 0.5
export here work base_kib

# One run: prints "offset outcome", the outcome being the answers of the
# script's calls in turn (joined by "/", blanks by "_"), ",slow" added
# when the equaliser took the direct form; or SIGNAL-n or UNFINISHED-status
# for a run that did not end its script.
run() {  # "script [argument]" offset
  local script=${1%% *} argument= offset=$2 dir
  [ "$script" = "$1" ] || argument=${1#* }
  dir=$(mktemp -d -p "$work")
  # (The shell's own note of a run ended by a signal kept out of the report.)
  { (cd "$dir" && exec prlimit --as=$(((base_kib + offset) * 1024)) \
       regina "$here/$script" "$argument") >"$dir/out" 2>"$dir/err"; } 2>/dev/null
  local rc=$? outcome
  if [ $rc -ge 128 ]; then
    outcome=SIGNAL-$((rc - 128))
  elif [ "$(tail -n 1 "$dir/out")" != "end of script" ]; then
    outcome=UNFINISHED-$rc
  else
    outcome=$(grep -a -e ' -> ' -e '^no library' "$dir/out" | sed 's/.* -> //' | tr ' ' '_' |
              paste -s -d/)
    [ -n "$outcome" ] || outcome=none
    if grep -aq '^slow' "$dir/out"; then outcome=$outcome,slow; fi
  fi
  echo "$offset ${outcome:-empty}"
  rm -rf "$dir"
}
export -f run

# Runs "script [argument]" at the offsets on standard input, sorted by offset.
sweep() {
  xargs -P "$jobs" -I{} bash -c 'run "$1" "$2"' _ "$1" {} | sort -n
}

# The offsets strictly between neighbours of different outcome, by step.
between_changes() {  # step < runs
  awk -v step="$1" 'NR > 1 && $2 != outcome { for (o = last + step; o < $1; o += step) print o }
                    { last = $1; outcome = $2 }'
}

failed=0
report() {  # script runs_file
  local total bad
  total=$(wc -l <"$2")
  bad=$(grep -c -e SIGNAL -e UNFINISHED "$2")
  echo "${1//$work\//}: $total runs, offsets $(head -n 1 "$2" | cut -d' ' -f1) to" \
    "$(tail -n 1 "$2" | cut -d' ' -f1) KiB above $base_kib KiB; outcomes:"
  cut -d' ' -f2 "$2" | sort | uniq -c | sed 's/^/  /'
  if [ "$bad" -gt 0 ]; then
    echo "  runs that did not end their script:"
    grep -e SIGNAL -e UNFINISHED "$2" | sed 's/^/    /'
    failed=1
  fi
}

if [ "$mode" = long ]; then
  long() {  # script from to coarse_step fine_step
    seq "$2" "$4" "$3" | sweep "$1" >"$work/coarse"
    between_changes "$5" <"$work/coarse" | sweep "$1" >"$work/fine"
    sort -n -m "$work/coarse" "$work/fine" >"$work/runs"
    awk -v name="${1//$work\//}" '{ print name, $0 }' "$work/runs"
    report "$1" "$work/runs"
  }
  long graph_eq.rexx -4096 110592 1024 64
  long "import.rexx $work/in48.wav" -4096 230400 1024 16
  long export.rexx -4096 16384 64 4
else
  ci() {  # script offsets...
    printf '%s\n' "${@:2}" | sweep "$1" >"$work/runs"
    report "$1" "$work/runs"
  }
  # Measured on a machine of 15 cores (the equaliser's threads up to 4),
  # with the regions the long sweep found there, in KiB above the base:
  # the equaliser takes the direct form from 55,500 (where its trac fits)
  # to 99,516, because the design's threads take 8 MiB stacks first, and
  # the FFT above, planning with the least room right there (no limits
  # inside the direct form's region: each such run takes a minute); the
  # import crashed from 210,468 to 211,220 before its checks and is
  # answered from 222,756 on; the exports are answered from 4,788 on.
  # Where fewer cores take less, the same limits lie further inside the
  # regions.
  ci graph_eq.rexx -4096 0 40000 99800 99850 99900 100000 100200 100500 101000 102400 106496
  ci "import.rexx $work/in48.wav" -4096 0 60000 120000 210400 210800 211200 222500 222600 222700 222800 \
    222900 223000 223500 225000 230000
  ci export.rexx -4096 0 256 512 576 640 704 768 832 1024 2048 4096 4608 4672 4736 4800 4864 \
    4928 4992 5120 6144 8192
  # The equaliser on 10 seconds, whose direct form takes a second: every
  # MiB through the region where the design's threads, the FFT's memory
  # and FFTW's planner compete for the room (the planner aborted the
  # process at 1 in 8 of these limits before its check).
  ci "graph_eq.rexx 441000" $(seq -4096 1024 49152)
fi
[ $failed = 0 ] && echo "every run ended its script" || echo "FAILED: runs that did not end"
exit $failed
