#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a short
# while from a few seed files; fails when a target crashes.
# usage: tests/fuzz/run.sh BUILD_DIR [SECONDS]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
seconds=${2:-20}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The targets link the library's own core, built by clang with libFuzzer's
# instrumentation and the sanitizers (ONDUL_FUZZ in the project's CMake).
echo "building wav_read_fuzz and audio_import_fuzz"
cmake -S "$root" -B "$out/build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DONDUL_FUZZ=ON -DONDUL_TESTS=OFF >/dev/null
cmake --build "$out/build" --target wav_read_fuzz audio_import_fuzz -j "${FUZZ_BUILD_JOBS:-4}" \
  >/dev/null
cp "$out/build/tests/fuzz/wav_read_fuzz" "$out/build/tests/fuzz/audio_import_fuzz" "$out/"

# Seeds: seven option bytes, then a canonical header and a little data.
corpus=$out/wav_read_corpus
mkdir -p "$corpus"
header() {  # channels(2 bytes) bits(2 bytes) data size(4 bytes), as \x escapes
  printf 'RIFF\x00\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00'"$1"'\x44\xac\x00\x00'
  printf '\x10\xb1\x02\x00\x04\x00'"$2"'data'"$3"
}
{ printf '\x01\x00\x00\x00\x00\x00\x00'; header '\x02\x00' '\x10\x00' '\x0f\x00\x00\x00'
  printf '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f'; } >"$corpus/stereo16"
{ printf '\x0e\x05\x00\x2e\x00\x02\x00'; header '\x01\x00' '\x08\x00' '\x04\x00\x00\x00'
  printf '\x00\x80\xff\x7f'; } >"$corpus/mono8"
{ printf '\x03\x00\x00\x00\x00\x00\x00'; header '\x02\x00' '\x18\x00' '\x06\x00\x00\x00'
  printf '\x01\x02\x03\x04\x05\x06'; } >"$corpus/deep24"

# Runs one target over its corpus; its error blocks go to standard output,
# which is dropped, and libFuzzer's report to standard error, kept in a log.
run_target() {  # name, corpus, max_len
  echo "running $1 for ${seconds}s"
  if ! "$out/$1" -max_total_time="$seconds" -max_len="$3" -print_final_stats=1 \
       -artifact_prefix="$out/" "$2" >/dev/null 2>"$out/$1.log"; then
    tail -n 60 "$out/$1.log"
    echo "$1 crashed"
    exit 1
  fi
  tail -n 12 "$out/$1.log"
}
run_target wav_read_fuzz "$corpus" 4096

# The import of any sound file: the decoding kernel with libsndfile and
# libsoxr, the format tables and the dither. Seeds: an option byte, then
# small files of several formats made by SoX.
corpus=$out/audio_import_corpus
mkdir -p "$corpus"
make_seed() {  # option byte (as \x escape), name, sox output options
  local option=$1 name=$2
  shift 2
  sox -D -V1 -r 48000 -n "$@" "$out/seed.$name" synth 300s sine 1000 sine 300
  { printf "$option"; cat "$out/seed.$name"; } >"$corpus/$name"
  rm -f "$out/seed.$name"
}
make_seed '\x01' wav -c 2 -b 24 -t wav
make_seed '\x00' flac -c 1 -b 16 -t flac
make_seed '\x03' aiff -c 2 -b 16 -r 44100 -t aiff
make_seed '\x09' float -c 4 -e floating-point -b 32 -t wav
make_seed '\x05' ogg -c 2 -t ogg
make_seed '\x81' mp3 -c 2 -t mp3

# Leaks inside the decoders that libsndfile drives (libvorbis keeps a block
# of a malformed stream) are theirs, not ours.
printf 'leak:%s\n' libvorbis libogg libFLAC libmpg123 libopus >"$out/audio_import.lsan"
LSAN_OPTIONS=suppressions=$out/audio_import.lsan run_target audio_import_fuzz "$corpus" 8192
