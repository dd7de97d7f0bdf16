// ErrorCode: every reason the library reports, named once, with the number
// scripts see and the message of its error block. The reports themselves
// are printed by the REXX layer (rexx/report.h).
#pragma once

namespace ondul {

// Every reason the library reports, one row each: the name the code uses,
// the ErrorCode scripts see, and the message of its error block. A number
// outside the table prints "*** error description non available ***".
#define ONDUL_ERROR_CODES(ROW)                                                              \
  ROW(kInvalidParameter, 1, "invalid parameter:\n") /* the usage lines follow */            \
  ROW(kInvalidValue, 2, "invalid value\n")                                                  \
  ROW(kNoRiffWave, 3, "no RIFF wave file\n")                                                \
  ROW(kInvalidPointer, 4, "invalid pointer\n")                                              \
  ROW(kBadTrac, 5, "bad trac\n")                                                            \
  ROW(kInsufficientTracSize, 6, "insufficient trac size\n")                                 \
  ROW(kInvalidOffset, 7, "invalid offset\n")                                                \
  ROW(kInvalidSampleCount, 8, "invalid number of samples\n")                                \
  ROW(kInvalidCentralFrequency, 9, "invalid central frequency\n")                           \
  ROW(kInvalidFrequency, 10, "invalid frequency\n")                                         \
  ROW(kInvalidBandWidth, 11, "invalid band width\n")                                        \
  ROW(kInvalidAmplitudeNine, 12, "invalid amplitude (from -9 to 9)\n")                      \
  ROW(kInvalidAmplitudeOpenUnit, 13, "invalid amplitude (from >0 to <1)\n")                 \
  ROW(kInvalidAmplitudeUnit, 14, "invalid amplitude (from 0 to 1)\n")                       \
  ROW(kInvalidEnvelope, 15, "invalid envelope (COST, LIN o LOG)\n")                         \
  ROW(kInvalidResolution, 16, "invalid resolution (8 or 16 bit)\n")                         \
  ROW(kInvalidCopyType, 17, "invalid type for copy (MIX o NOMIX)\n")                        \
  ROW(kInvalidDelay, 18, "invalid value for delay\n")                                       \
  ROW(kInvalidBand, 19, "invalid band (OTTAVE|TERZE|CROMATICA|LOGARITMICA|LINEARE)\n")      \
  ROW(kStemNotRead, 20, "error accessing stem\n")                                           \
  ROW(kStemSizesDiffer, 21, "different size of stems\n")                                    \
  ROW(kStemTooLarge, 22, "elements of stem > max (256)\n")                                  \
  ROW(kVariablePool, 100, "Error in REXX variable pool interface:\n")                       \
  ROW(kFileNotOpened, 101, "error open file\n")                                             \
  ROW(kFileNotClosed, 102, "error close file\n")                                            \
  ROW(kHeaderNotRead, 103, "error read RIFF struct\n")                                      \
  ROW(kHeaderNotWritten, 104, "error write RIFF struct\n")                                  \
  ROW(kTracNotAllocated, 105, "error in DosAllocMem:\n")                                    \
  ROW(kTracNotReleased, 106, "error in DosFreeMem:\n")                                      \
  ROW(kWorkMemoryNotAllocated, 107, "error in allocmem:\n")                                 \
  ROW(kWorkMemoryNotReleased, 108, "error in freemem:\n")                                   \
  /* The sound-file functions: each of 120, 121, 122, 125 and 126 is */                     \
  /* followed by a line with the file's name and the reason, 127 by a */                    \
  /* line with the refused option and the reason. */                                        \
  ROW(kAudioNotOpened, 120, "error open audio file:\n")                                     \
  ROW(kAudioNotRead, 121, "error read audio data:\n")                                       \
  ROW(kAudioNotWritten, 122, "error write audio data:\n")                                   \
  ROW(kInvalidAudioFormat, 123,                                                             \
      "invalid format (WAV|AIFF|FLAC|OGG|OPUS|MP3|AU|CAF|W64|RF64)\n")                       \
  ROW(kInvalidImportOption, 124, "invalid option (NODITHER|CHANNELS=n[,m])\n")              \
  ROW(kInvalidChannelChoice, 125, "invalid choice of channels:\n")                          \
  ROW(kResamplerFailed, 126, "error in resampler:\n")                                       \
  ROW(kInvalidExportOption, 127,                                                            \
      "invalid option (QUALITY=0..1 for FLAC OGG OPUS MP3|CBR=kbps for MP3):\n")            \
  /* WavPlay: followed by a line with the device's name and the reason. */                  \
  ROW(kAudioDeviceFailed, 130, "error in audio device:\n")

enum class ErrorCode : unsigned {
#define ONDUL_ERROR_ENUMERATOR(NAME, NUMBER, MESSAGE) NAME = NUMBER,
  ONDUL_ERROR_CODES(ONDUL_ERROR_ENUMERATOR)
#undef ONDUL_ERROR_ENUMERATOR
};

// The number as scripts see it, in a status result ("101") or a message.
constexpr unsigned Number(ErrorCode code) { return static_cast<unsigned>(code); }

}  // namespace ondul
