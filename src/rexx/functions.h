// The exported functions, each a thin frame over the work of its subsystem.
//
// They are declared weak: a function whose subsystem is not part of the
// build resolves to null, and the function table leaves its name
// unregistered instead of pointing the interpreter at nothing.
#pragma once

#include "rexx/call.h"

#define ONDUL_FUNCTIONS(X)                                                    \
  X(WavLoadFuncs) X(WavDropFuncs) X(WavAllocTrac) X(WavDropTrac)              \
  X(WavQueryFile) X(WavReadStereo) X(WavWriteStereo) X(WavReadMono)           \
  X(WavWriteMono) X(WavCopyTrac) X(WavSinOsc) X(WavWhiteNoiseOsc)             \
  X(WavPinkNoiseOsc) X(WavMute) X(WavTestOsc) X(WavFilterBand)                \
  X(WavFilterHigh) X(WavFilterLow) X(WavReverb) X(WavRevert) X(WavEco)        \
  X(WavPeek) X(WavPoke) X(WavPeak) X(WavSeek) X(WavAnalyze) X(WavDyn)         \
  X(WavAvg) X(WavVocoder) X(WavConv) X(WavGraphEQ) X(WavTest)             \
  ONDUL_SOUND_FILE_FUNCTIONS(X)

// Sound files of any format libsndfile handles (FunctionNumbers 32 to 34),
// registered after the 32 of the original family.
#define ONDUL_SOUND_FILE_FUNCTIONS(X) X(WavQueryAudio) X(WavImport) X(WavExport)

namespace ondul::fn {
#define ONDUL_DECLARE(NAME) __attribute__((weak)) unsigned NAME(const Args& args, Result& result);
ONDUL_FUNCTIONS(ONDUL_DECLARE)
#undef ONDUL_DECLARE
}  // namespace ondul::fn
