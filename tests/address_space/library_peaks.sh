#!/usr/bin/env bash
# Makes the sound files that library_peaks decodes (with SoX) and runs it.
# usage: library_peaks.sh LIBRARY_PEAKS SANITIZED
set -eu
tool=$1 sanitized=$2
if [ "$sanitized" != OFF ] || [ "${ONDUL_EMULATED:-0}" = 1 ]; then
  echo "skipped: measured only in a plain build on the machine itself"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
sox -D -V1 -r 44100 -n -c 2 -b 16 s16.wav synth 3 sine 441 sine 882 vol 0.5
sox -V1 s16.wav s16.flac
sox -V1 s16.wav s16.ogg
sox -V1 s16.wav -C 10 q10.ogg
sox -V1 s16.wav -C 320 s16.mp3
sox -D -V1 -r 44100 -n -c 6 -b 16 six.wav synth 3 sine 100 sine 200 sine 300 sine 400 sine 500 \
  sine 600 vol 0.3
sox -V1 six.wav six.flac
sox -V1 six.wav -C 10 six.ogg
sox -V1 -r 8000 -n -c 1 m8.ogg synth 3 sine 440
"$tool" "$work"
