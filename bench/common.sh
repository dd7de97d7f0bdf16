# Shared by the benchmark tables (sourced): whole commands timed in
# interleaved rounds, with their page faults and peak memory, and the
# in-memory benchmarks run the same way; medians over the rounds.
# Source it with the table's benchmark binary and the table's arguments:
#   . bench/common.sh BENCH_BINARY BUILD_DIR [BASELINE_BUILD_DIR]
# It sets after and before (the build directories), work (a scratch
# directory, removed on exit) and rounds.
rounds=${ONDUL_BENCH_ROUNDS:-5}
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
after=${2:?usage: $(basename "$0") BUILD_DIR [BASELINE_BUILD_DIR]}
before=${3:-}
for dir in "$after" $before; do
  [ -x "$dir/bench/$1" ] || { echo "no $dir/bench/$1: build with -DONDUL_BENCH=ON" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/runs"

# The threads a call of the library takes here, and SoX's: its effects run
# on one thread (a mono file gives its --multi-threaded nothing to split).
# A table sets threaded to the names of its functions that split their work
# over threads; the others run on their calling thread.
ours_threads=$("$after/bench/thread_count_bench")
threaded=""
threads_line() {
  if [ -n "$threaded" ]; then
    echo "threads: ours $ours_threads for $threaded (every processor a call may use here) unless a row says 1, 1 for the rest; SoX 1"
  else
    echo "threads: ours 1 (none of these functions splits its work over threads); SoX 1"
  fi
}

# job LABEL COMMAND...: one run of a whole command. Appends the label, wall
# nanoseconds, page faults (minor + major) and peak resident KB to the runs.
# The command "ondul BUILD_DIR ARGS..." is bench/job.rexx under regina with
# the library of that build, on ONDUL_THREADS=$job_threads threads when
# job_threads is set.
job() {
  local label=$1 start end minor major peak
  shift
  if [ "$1" = ondul ]; then
    set -- env "LD_LIBRARY_PATH=$2" REGINA_OPTIONS=NOEXT_COMMANDS_AS_FUNCS \
      ${job_threads:+ONDUL_THREADS=$job_threads} regina "$bench_dir/job.rexx" "${@:3}"
  fi
  # Every job starts with no dirty pages: ext4 (data=ordered) makes a job's
  # fsync also write the pages other jobs left unflushed, which would charge
  # one build, whose writer flushes its file, for the other's writes.
  sync
  start=$(date +%s%N)
  if ! /usr/bin/time -f '%R %F %M' -o "$work/time.out" "$@" >/dev/null 2>"$work/stderr"; then
    echo "failed: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  end=$(date +%s%N)
  read -r minor major peak <"$work/time.out"
  echo "$label $((end - start)) $((minor + major)) $peak" >>"$work/runs"
}

# The builds to measure in one round, after and before (when there is a
# baseline), in turn first: AFTER_DIR [BEFORE_DIR] ROUND. Prints "name dir" lines.
builds() {
  local after=$1 before=$2 round=$3
  if [ -z "$before" ]; then
    echo "after $after"
  elif [ $((round % 2)) = 1 ]; then
    printf 'after %s\nbefore %s\n' "$after" "$before"
  else
    printf 'before %s\nafter %s\n' "$before" "$after"
  fi
}

# row_jobs ROUND: one round of a table's rows, end to end. Each row of the
# array rows is "ID|OPERATION|SECOND INPUT or -|SOX ARGUMENTS or -[|FLAGS]":
# the operation of bench/job.rexx on $a into $out for both builds, then
# SoX's command for the same job when there is one. FLAGS: "1", on one
# thread (ONDUL_THREADS=1); "new", an operation the baseline lacks, for the
# after build alone. Uses after, before, a, out.
row_jobs() {
  local round=$1 r id op second soxargs flags which dir
  for r in "${rows[@]}"; do
    IFS='|' read -r id op second soxargs flags <<<"$r"
    [ "$second" = - ] && second=
    while read -r which dir; do
      [ "$which" = before ] && [[ " $flags " == *" new "* ]] && continue
      # shellcheck disable=SC2086  # no second input is no word
      job_threads=$([[ " $flags " == *" 1 "* ]] && echo 1) \
        job "e2e:$which:$id" ondul "$dir" "$op" "$a" "$out" $second
    done < <(builds "$after" "$before" "$round")
    # shellcheck disable=SC2086  # the SoX arguments are words
    if [ "$soxargs" != - ]; then job "e2e:sox:$id" sox -D $soxargs; fi
  done
}

# sox_kernel LABEL INPUT EFFECT...: SoX's effects alone in memory (bench/
# sox_kernel, through libsox; INPUT a raw file or -n:SAMPLES); appends
# "LABEL nanoseconds".
sox_kernel() {
  local label=$1 seconds
  shift
  seconds=$("$after/bench/sox_kernel" "$@") || { echo "failed: sox_kernel $*" >&2; exit 1; }
  echo "$label $(awk -v s="$seconds" 'BEGIN { printf "%.0f", s * 1e9 }')" >>"$work/runs"
}

# kernels LABEL BINARY [ENV=VALUE...]: one run of a Google Benchmark binary;
# appends "LABEL:BM_NAME nanoseconds-per-iteration" for each benchmark.
kernels() {
  local label=$1 binary=$2
  shift 2
  env "$@" "$binary" --benchmark_format=json --benchmark_min_time=0.1 2>/dev/null |
    jq -r --arg l "$label" '.benchmarks[] | select(.error_occurred | not) | "\($l):\(.name) \(.real_time * (if .time_unit == "ms" then 1e6 elif .time_unit == "us" then 1e3 else 1 end))"' \
      >>"$work/runs"
}

# median LABEL [COLUMN]: the median over the rounds of a column of the runs
# (2 nanoseconds, 3 page faults, 4 peak KB); "nan" when there is none.
median() {
  awk -v l="$1" -v c="${2:-2}" '$1 == l { print $c }' "$work/runs" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The table: end to end against the reference's whole command, kernel
# against the reference's effect alone (SoX's effect in memory through
# libsox, memcpy or memset), before and after, with the page faults and
# peak memory of the end-to-end runs (ours after, reference).
header() {
  threads_line
  printf "%-28s %-36s %30s   %-30s   %-13s   %s\n" "" "" "---- end to end, ms ----" "------- kernel, ms -------" "page faults" "peak MB"
  printf "%-28s %-36s %7s %7s %7s %6s | %7s %7s %7s %6s | %6s %6s | %5s %5s\n" \
    "operation" "reference" "before" "after" "ref" "ref/us" "before" "after" "ref" "ref/us" "after" "ref" "after" "ref"
}

# row OPERATION REFERENCE ID E2E_REF_LABEL KERNEL_BM KERNEL_REF_NS: one line;
# an empty E2E_REF_LABEL or KERNEL_REF_NS prints "-" for that reference.
row() {
  local op=$1 ref=$2 id=$3 e2e_ref=$4 bm=$5 kernel_ref=${6:-nan}
  awk -v op="$op" -v ref="$ref" \
    -v eb="$(median "e2e:before:$id")" -v ea="$(median "e2e:after:$id")" \
    -v er="$([ -n "$e2e_ref" ] && median "$e2e_ref" || echo nan)" \
    -v kb="$(median "before:$bm")" -v ka="$(median "after:$bm")" -v kr="$kernel_ref" \
    -v fa="$(median "e2e:after:$id" 3)" -v fr="$([ -n "$e2e_ref" ] && median "$e2e_ref" 3 || echo nan)" \
    -v ma="$(median "e2e:after:$id" 4)" -v mr="$([ -n "$e2e_ref" ] && median "$e2e_ref" 4 || echo nan)" '
    function ms(v) { return v == "nan" ? sprintf("%7s", "-") : sprintf("%7.1f", v / 1e6) }
    function ratio(r, a) { return (r == "nan" || a == "nan" || a <= 0 || r <= 0) ? sprintf("%6s", "-") : sprintf("%5.2fx", r / a) }
    function count(v, w) { return v == "nan" ? sprintf("%" w "s", "-") : sprintf("%" w "d", v) }
    function mb(v) { return v == "nan" ? sprintf("%5s", "-") : sprintf("%5.0f", v / 1024) }
    BEGIN {
      printf "%-28s %-36s %s %s %s %s | %s %s %s %s | %s %s | %s %s\n", op, ref,
        ms(eb), ms(ea), ms(er), ratio(er, ea), ms(kb), ms(ka), ms(kr), ratio(kr, ka),
        count(fa, 6), count(fr, 6), mb(ma), mb(mr) }'
}
