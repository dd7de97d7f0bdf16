#!/usr/bin/env bash
# The vector kernels on 64-bit ARM, under qemu user emulation: each kernel's
# time on the NEON path and on the plain path, as a ratio to the copy
# kernel (WavCopyTrac NOMIX) of the same run. Emulation times are no
# measure of a real ARM processor; the ratios only show how each path
# compares with moving the same samples. One run of each, interleaved.
# usage: bench/arm64.sh   (cross-builds into build/bench-arm64)
set -eu
cd "$(dirname "$0")/.."
root=$PWD/build/arm64-root
dir=build/bench-arm64
scripts/arm64-root.sh "$root" >/dev/null
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DONDUL_BENCH=ON -DONDUL_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DONDUL_ARM64_ROOT="$root" >/dev/null
cmake --build "$dir" -j "${ONDUL_JOBS:-$(nproc)}" --target fx_bench edit_bench >/dev/null

run() {  # path, bench, filter: "name milliseconds" lines
  ONDUL_SIMD=$1 qemu-aarch64-static -L "$root" "$dir/bench/$2" --benchmark_filter="$3" \
    --benchmark_min_time=0.01 2>/dev/null | awk '/^BM_/ { print $1, $2 }'
}
fx='CopyTrac$|FilterLow$|Eco$|Avg$|AvgShift$|Conv$|Dyn$|Reverb256$'
edit='FadeLin$|FadeLog$|Gain$'
printf '%-22s %12s %12s %10s %10s\n' kernel "neon ms" "plain ms" "neon/copy" "plain/copy"
{
  for path in neon plain; do
    { run $path fx_bench "$fx"; run $path edit_bench "$edit"; } | sed "s/^/$path /"
  done
} | awk '
  { t[$1 " " $2] = $3; names[$2] = 1 }
  END {
    nc = t["neon BM_CopyTrac"]; pc = t["plain BM_CopyTrac"]
    for (n in names) if (n != "BM_CopyTrac")
      printf "%-22s %12.1f %12.1f %10.1f %10.1f\n", n, t["neon " n], t["plain " n],
             t["neon " n] / nc, t["plain " n] / pc
    printf "%-22s %12.2f %12.2f\n", "BM_CopyTrac", nc, pc
  }' | sort
