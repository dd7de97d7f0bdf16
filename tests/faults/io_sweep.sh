#!/usr/bin/env bash
# Every read of each sound file that WavImport and WavQueryAudio read, and
# every write of each file that WavExport, WavWriteMono and WavWriteStereo
# write, made to fail in turn: strace injects EIO into the N-th read of the
# file, or ENOSPC into each write of the process that goes to the file (as
# the clean run's trace shows them: a sanitized build writes into pipes of
# its own), and then EIO into the flush and EXDEV into the renaming. Each run must answer exactly what the
# clean run answers (the same frames and samples, the same new file), or its
# failure status with the system's reason, the tracs untouched and, for a
# write, the old file byte for byte as it was and nothing else left in its
# folder.
# usage: io_sweep.sh IO_FAULTS_PROGRAM
set -u
if [ -n "${ONDUL_EMULATED:-}" ]; then
  echo "skipped under emulation: the faults would reach the emulator too"
  exit 77
fi
driver=$(realpath "$1")
if ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "skipped: strace cannot trace here"
  exit 77
fi
# LeakSanitizer cannot run under ptrace (a sanitized build): the traced runs
# go without it, the clean ones with it.
traced_asan=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The sound files: 20000 frames of stereo noise in each form read.
sox -V1 -D -r 44100 -n -c 2 -b 16 s16.wav synth 20000s whitenoise vol 0.5
sox -V1 -D s16.wav -b 8 u8.wav
sox -V1 -D s16.wav -b 24 -t wavpcm s24.wav
sox -V1 -D s16.wav -b 24 x24.wav  # WAVE_FORMAT_EXTENSIBLE
sox -V1 -D s16.wav s16.aiff
sox -V1 -D s16.wav s16.flac
sox -V1 s16.wav v.ogg
sox -V1 s16.wav m.mp3

# count TRACE_OPTIONS... COMMAND...: the system calls strace shows.
count() {
  local trace
  trace=$(mktemp -p "$work")
  ASAN_OPTIONS=$traced_asan strace -qq -o "$trace" "$@" >/dev/null 2>&1
  grep -c '^[a-z0-9_]*(' "$trace"
}

# judge LABEL CLEAN_OUT OUT FAILURE REASON BEFORE: OUT is the clean answer,
# or the failure's answer with REASON in its block, the data of BEFORE (none
# to compare when empty) and, for a write, nothing left. Counts into $clean
# and $failed; tells anything else, and sets $status.
judge() {
  local label=$1 clean_out=$2 out=$3 failure=$4 reason=$5 before=$6
  if [ "$out" = "$clean_out" ]; then
    clean=$((clean + 1))
  elif grep -qx "answer: $failure" <<<"$out" && [[ $out == *"$reason"* ]] &&
       { [ -z "$before" ] || grep -qx "data: $before" <<<"$out"; } &&
       { ! grep -q '^left:' <<<"$out" || grep -qx 'left: none' <<<"$out"; }; then
    failed=$((failed + 1))
  else
    printf '%s: neither the clean answer nor the failure\nclean:\n%s\ngot:\n%s\n' \
           "$label" "$clean_out" "$out"
    status=1
  fi
}

# run OUT_VARIABLE STRACE_OPTIONS... COMMAND...: its output, with what it
# printed on standard error when it did not end normally.
run() {
  local into=$1 errors got
  shift
  errors=$(mktemp -p "$work")
  # The decoders' notes on standard error (mpg123's) are theirs.
  got=$(ASAN_OPTIONS=$traced_asan strace -qq -o /dev/null "$@" 2>"$errors") ||
    got+=$'\n'"exit $?: $(cat "$errors")"
  printf -v "$into" '%s' "$got"
}

read_sweep() {  # what (import, query), file
  local what=$1 file=$2 path=$work/$2 failure block before clean_out reads n out
  clean=0 failed=0 status=0
  case $what in
    import) failure=-121 block='error read audio data:'
            before=$("$driver" import /nonexistent | sed -n 's/^data: //p') ;;
    query) failure=120 block='error open audio file:' before= ;;
  esac
  clean_out=$("$driver" $what "$path")
  if ! grep -Eqx 'answer: ([1-9][0-9]*|2 44100 .*)' <<<"$clean_out"; then
    printf '%s %s failed when nothing failed:\n%s\n' $what $file "$clean_out"
    return 1
  fi
  reads=$(count -e trace=read -P "$path" "$driver" $what "$path")
  for ((n = 1; n <= reads; n++)); do
    run out -e trace=read -P "$path" -e inject=read:error=EIO:when=$n "$driver" $what "$path"
    judge "$what $file, read $n failing" "$clean_out" "$out" $failure \
          "$block"$'\n'"       $path: System error : Input/output error." "$before"
  done
  printf '%-11s %-9s %3d reads:  %3d answered as failures, %3d as the clean result\n' \
         $what $file $reads $failed $clean
  return $status
}

write_sweep() {  # label, failure, reason, driver arguments (the file second)
  local label=$1 failure=$2 reason=$3
  shift 3
  local folder=$work/out-${label// /-}
  local target=$folder/${2##*/} before clean_out writes n injection out
  clean=0 failed=0 status=0
  mkdir "$folder"
  set -- "$1" "$target" "${@:3}"
  printf 'the old file\n' >"$target"
  before=$("$driver" hash "$target" | sed -n 's/^data: //p')
  clean_out=$("$driver" "$@")
  if ! grep -qx 'answer: 0' <<<"$clean_out" || grep -qx "data: $before" <<<"$clean_out"; then
    printf '%s failed when nothing failed:\n%s\n' "$label" "$clean_out"
    return 1
  fi
  printf 'the old file\n' >"$target"
  # The writes into a file of the folder, by their place among all writes.
  local trace=$work/trace-${label// /-} injections=()
  ASAN_OPTIONS=$traced_asan strace -qq -y -o "$trace" -e trace=write "$driver" "$@" >/dev/null 2>&1
  for n in $(grep -n "^write([0-9]*<$folder/" "$trace" | cut -d: -f1); do
    injections+=(write:error=ENOSPC:when=$n)
  done
  writes=${#injections[@]}
  injections+=(fsync:error=EIO rename,renameat,renameat2:error=EXDEV)
  for injection in "${injections[@]}"; do
    printf 'the old file\n' >"$target"
    run out -e trace=write,fsync,rename,renameat,renameat2 -e inject=$injection "$driver" "$@"
    judge "$label, $injection" "$clean_out" "$out" $failure "$reason" "$before"
  done
  printf '%-11s %-9s %3d writes, the flush, the renaming: %3d answered as failures, %3d as the clean result\n' \
         ${label% *} ${label#* } $writes $failed $clean
  return $status
}

# The sweeps run four at a time, each into a report of its own; the
# reports are printed in order.
jobs=()
start() {  # sweep and its arguments
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n; done
  local report=$work/report.${#jobs[@]}
  { "$@" >"$report" 2>&1; echo $? >"$report.status"; } &
  jobs+=("$report")
}
for file in u8.wav s16.wav s24.wav x24.wav s16.aiff s16.flac v.ogg m.mp3; do
  start read_sweep import $file
  start read_sweep query $file
done
for format in WAV AIFF FLAC OGG OPUS MP3 AU CAF W64 RF64; do
  start write_sweep "WavExport $format" 122 "System error :" export out.x $format
done
start write_sweep "WavWriteMono WAV" 102 "error close file" mono out.wav
start write_sweep "WavWriteStereo WAV" 102 "error close file" stereo out.wav
wait
status=0
for report in "${jobs[@]}"; do
  cat "$report"
  [ "$(cat "$report.status")" = 0 ] || status=1
done
exit $status
