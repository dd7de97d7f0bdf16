#!/usr/bin/env bash
# The shared object exports the 35 entry points and nothing else of its own,
# and needs no interpreter library of its own.
set -eu
lib=$1
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -v '^_' | sort)
expected=$(printf '%s\n' WavLoadFuncs WavDropFuncs WavAllocTrac WavDropTrac WavQueryFile \
  WavReadStereo WavWriteStereo WavReadMono WavWriteMono WavCopyTrac WavSinOsc \
  WavWhiteNoiseOsc WavPinkNoiseOsc WavMute WavTestOsc WavFilterBand WavFilterHigh \
  WavFilterLow WavReverb WavRevert WavEco WavPeek WavPoke WavPeak WavSeek WavAnalyze \
  WavDyn WavAvg WavVocoder WavConv WavGraphEQ WavTest \
  WavQueryAudio WavImport WavExport | sort)
if [ "$exported" != "$expected" ]; then
  echo "exported symbols differ from the 35 entry points:"
  diff <(echo "$expected") <(echo "$exported")
  exit 1
fi
if readelf -d "$lib" | grep NEEDED | grep -qi regina; then
  echo "the package is linked against an interpreter library"
  exit 1
fi
echo "35 entry points exported"
