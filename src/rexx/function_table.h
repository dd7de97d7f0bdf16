// The exported functions, one row of facts each, in registration order.
//
//   ROW(name, number, fewest, most, wrong_count, report_name, usage)
//
// name         the entry point the interpreter calls, exported under this
//              name; fn::name is its body (rexx/functions.h), which the build
//              requires.
// number       the FunctionNumber its error blocks are printed from.
// fewest, most the argument counts it accepts. The dispatcher refuses any
//              other count before the body runs, as wrong_count says:
//              kReport prints the ErrorCode 1 block with the usage lines and
//              returns 40; kReturnOne returns 1 and prints nothing.
// report_name  the text its error blocks print after "Ondul: function Wav".
// usage        its usage lines, in order; nullptr prints the fallback text
//              "*** descrizione funzione non disponibile ***".
//
// Adding a function is adding its row here and writing its body (README.md,
// "Adding a function"). Its FunctionNumber must be one no other row has.
#pragma once

#include "rexx/call.h"

// The caller passes a macro as ROW and gets it expanded once per row. The facts, the number check,
// the row count, the declarations in fn, the exported entry points and their addresses all come
// from this one list, so they keep the same order. A row's position is its index everywhere:
// WavReverb is the nineteenth row, so index 18 finds both its facts and its entry point. Moving a
// row moves all of them together. Notes between rows must be block comments, because a line
// comment would run on through the continued lines and swallow the rows after it.
#define ONDUL_FUNCTION_TABLE(ROW)                                                                 \
  ROW(WavLoadFuncs, 1, 0, 0, kReport, "LoadFunc", "      < 0 | error\n")                          \
  ROW(WavDropFuncs, 2, 0, 0, kReturnOne, "DropFunc", "      < 0 | error\n")                       \
  ROW(WavAllocTrac, 3, 1, 1, kReport, "AllocTrac",                                                \
      "      > samples\n"                                                                         \
      "      < pointer\n")                                                                        \
  ROW(WavDropTrac, 4, 1, 1, kReport, "DropTrac",                                                  \
      "      > pointer\n"                                                                         \
      "      < 0 | error\n")                                                                      \
  ROW(WavQueryFile, 5, 1, 1, kReport, "QueryFile",                                                \
      "      > file name\n"                                                                       \
      "      < 'NOWAV' | n_channel sample_rate n_bit n_samples\n")                                \
  ROW(WavReadStereo, 6, 3, 6, kReport, "ReadStereo",                                              \
      "      > file name\n"                                                                       \
      "      > pointer to left channel\n"                                                         \
      "      > pointer to right channel\n"                                                        \
      "     [> type of read (MIX|NOMIX)]\n"                                                       \
      "     [> offset\n"                                                                          \
      "     [> length (samples)]\n"                                                               \
      "      < 0 | error\n")                                                                      \
  ROW(WavWriteStereo, 7, 4, 4, kReport, "WriteStereo",                                            \
      "      > file name\n"                                                                       \
      "      > pointer to left channel\n"                                                         \
      "      > pointer to right channel\n"                                                        \
      "      > length (samples)\n"                                                                \
      "      < 0 | error\n")                                                                      \
  ROW(WavReadMono, 8, 2, 5, kReport, "ReadMono",                                                  \
      "      > file name\n"                                                                       \
      "      > pointer\n"                                                                         \
      "      < 0 | error\n")                                                                      \
  ROW(WavWriteMono, 9, 3, 3, kReport, "WriteMono",                                                \
      "      > file name\n"                                                                       \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      < 0 | error\n")                                                                      \
  ROW(WavCopyTrac, 10, 3, 8, kReport, "CopyTrac",                                                 \
      "      > pointer to source\n"                                                               \
      "      > pointer to destination\n"                                                          \
      "      > length (samples)\n"                                                                \
      "     [> initial amplitude]\n"                                                              \
      "     [> final amplitude]\n"                                                                \
      "     [> envelope (COST|LIN|LOG)]\n"                                                        \
      "     [> type of copy (MIX|NOMIX|INV_MIX|INV_NOMIX)]\n"                                     \
      "      < 0 | error\n")                                                                      \
  ROW(WavSinOsc, 11, 4, 5, kReport, "SinOsc",                                                     \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > frequency in hertz\n"                                                              \
      "      > amplitude (from 0 to 1)\n"                                                         \
      "      < 0 | error\n")                                                                      \
  ROW(WavWhiteNoiseOsc, 13, 3, 3, kReport, "WhiteNoiseOsc",                                       \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > amplitude (from 0 to 1)\n"                                                         \
      "      < 0 | error\n")                                                                      \
  ROW(WavPinkNoiseOsc, 14, 3, 3, kReport, "PinkNoiseOsc",                                         \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > amplitude (from 0 to 1)\n"                                                         \
      "      < 0 | error\n")                                                                      \
  ROW(WavMute, 15, 2, 2, kReport, "Mute",                                                         \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      < 0 | error\n")                                                                      \
  ROW(WavTestOsc, 12, 3, 3, kReport, "TestOsc",                                                   \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > amplitude (from 0 to 1)\n"                                                         \
      "      < 0 | error\n")                                                                      \
  ROW(WavFilterBand, 16, 5, 5, kReport, "FilterBand",                                             \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > central frequency\n"                                                               \
      "      > band width\n"                                                                      \
      "      > amplitude\n"                                                                       \
      "      < 0 | error\n")                                                                      \
  ROW(WavFilterHigh, 17, 4, 4, kReport, "FilterHigh",                                             \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > frequency band limit\n"                                                            \
      "      > amplitude\n"                                                                       \
      "      < 0 | error\n")                                                                      \
  ROW(WavFilterLow, 18, 4, 4, kReport, "FilterLow",                                               \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > frequency band limit\n"                                                            \
      "      > amplitude\n"                                                                       \
      "      < 0 | error\n")                                                                      \
  ROW(WavReverb, 19, 4, 4, kReport, "Reverb",                                                     \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > stem of delay (samples)\n"                                                         \
      "      > stem of amplitude (from 0 to 1)\n"                                                 \
      "      < 0 | error\n")                                                                      \
  ROW(WavRevert, 20, 2, 2, kReport, "Revert",                                                     \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      < 0 | error\n")                                                                      \
  ROW(WavEco, 21, 4, 4, kReport, "Eco",                                                           \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > delay (samples)\n"                                                                 \
      "      > amplitude (from 0 to 1)\n"                                                         \
      "      < 0 | error\n")                                                                      \
  ROW(WavPeek, 22, 1, 1, kReport, "Peek",                                                         \
      "      > pointer\n"                                                                         \
      "      < sample value\n")                                                                   \
  ROW(WavPoke, 23, 2, 2, kReport, "Poke",                                                         \
      "      > pointer\n"                                                                         \
      "      > sample value\n"                                                                    \
      "      < 0 | error\n")                                                                      \
  ROW(WavPeak, 24, 2, 2, kReport, "Peak",                                                         \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      < max peak value | error\n")                                                         \
  ROW(WavSeek, 25, 3, 3, kReport, "Seek",                                                         \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > value of limit\n"                                                                  \
      "      < offset | error\n")                                                                 \
  ROW(WavAnalyze, 26, 3, 3, kReport, "Analyze",                                                   \
      "      > pointer\n"                                                                         \
      "      > band (OTTAVE|TERZE|CROMATICA|LOGARITMICA|LINEARE)\n"                               \
      "      > stem of spectrum power\n"                                                          \
      "      < 0 | error\n")                                                                      \
  ROW(WavDyn, 27, 3, 3, kReport, "Dyn",                                                           \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > dinamic (<1=compress, >1=expand)\n"                                                \
      "      < 0 | error\n")                                                                      \
  ROW(WavAvg, 28, 2, 3, kReport, "Avg",                                                           \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      [> avg value (from -1 to 1)\n"                                                       \
      "      < 0 | avg_signed avg_abs\n")                                                         \
  ROW(WavVocoder, 29, 4, 4, kReport, "Vocoder",                                                   \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > gain (from 0 to 1)\n"                                                              \
      "      < 0 | error\n")                                                                      \
  ROW(WavConv, 30, 3, 3, kReport, "Conv",                                                         \
      "      > pointer\n"                                                                         \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      < 0 | error\n")                                                                      \
  ROW(WavGraphEQ, 31, 3, 3, kReport, "GraphEQ",                                                   \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > stem of band amplitude\n"                                                          \
      "      < 0 | error\n")                                                                      \
  ROW(WavTest, 999, 2, 2, kReport, "Test", nullptr)                                               \
  /* Sound files of any format libsndfile handles. */                                             \
  ROW(WavQueryAudio, 32, 1, 1, kReport, "QueryAudio",                                             \
      "      > file name\n"                                                                       \
      "      < n_channel sample_rate n_bit n_frames n_frames_44100 container encoding | error\n") \
  ROW(WavImport, 33, 2, 4, kReport, "Import",                                                     \
      "      > file name\n"                                                                       \
      "      > pointer to left channel\n"                                                         \
      "     [> pointer to right channel]\n"                                                       \
      "     [> options (NODITHER CHANNELS=n[,m])]\n"                                              \
      "      < n_frames | -error\n")                                                              \
  ROW(WavExport, 34, 4, 6, kReport, "Export",                                                     \
      "      > file name\n"                                                                       \
      "      > pointer to left channel\n"                                                         \
      "      > pointer to right channel (empty: mono)\n"                                          \
      "      > length (samples)\n"                                                                \
      "     [> format (WAV|AIFF|FLAC|OGG|OPUS|MP3|AU|CAF|W64|RF64; empty: by the extension)]\n"   \
      "     [> options (QUALITY=0..1 CBR=kbps)]\n"                                                \
      "      < 0 | error\n")                                                                      \
  /* Levels. */                                                                                   \
  ROW(WavStats, 35, 3, 3, kReport, "Stats",                                                       \
      "      > pointer\n"                                                                         \
      "      > length (samples)\n"                                                                \
      "      > stem of levels (MIN MAX PEAK PEAK_DB RMS RMS_DB DC FULLSCALE LENGTH)\n"            \
      "      < 0 | error\n")                                                                      \
  /* Listening, on ALSA's default device. */                                                      \
  ROW(WavPlay, 37, 2, 3, kReport, "Play",                                                         \
      "      > pointer to left channel\n"                                                         \
      "     [> pointer to right channel (empty: mono)]\n"                                         \
      "      > length (samples)\n"                                                                \
      "      < 0 | error\n")                                                                      \
  /* Overload: samples the last storing call on this thread wrapped or clipped. */                \
  ROW(WavOverflows, 36, 0, 0, kReport, "Overflows",                                               \
      "      < samples stored wrapped or clipped by the last call that stored samples\n")

namespace ondul {

// A function's body: called once its argument count was accepted, with the
// FunctionNumber its reports are printed from.
using Body = unsigned (*)(const Args& args, Result& result, unsigned function_number);

// What the dispatcher does with an argument count outside the row's range.
enum class WrongCount {
  // Every row but WavDropFuncs uses this. Dispatch passes the row's number and kInvalidParameter
  // to Refuse, and the body does not run. WavReverb called with three arguments ends here, since
  // its range is 4 to 4. An argument the script skipped still counts, so f(a,,c) has three and is
  // not refused for the gap; noticing the empty place is left to the body.
  kReport,     // ErrorCode 1 and the usage lines, then 40
  // Used by WavDropFuncs alone, whose range is 0 to 0, so one argument is enough to get the 1.
  // Dispatch returns it before it creates the call's leases and without calling Refuse. The Result
  // stays unwritten, so the host layer stores no result string and the interpreter sees only the
  // return code, which differs from both kAccepted and kRefused.
  kReturnOne,  // 1 at once, nothing printed
};

// One row of the table as data. ONDUL_FACTS fills it by position, so the fields must stay in the
// order of that macro's braces: the seven values of a row, then the address of the body, which the
// macro adds itself. Exchanging two neighbours of the same type, such as fewest and most, would
// still compile and would silently give the rows wrong ranges. The text pointers refer to string
// literals, which live as long as the program, so nothing here is owned or freed.
struct FunctionFacts {
  // Made from the row's identifier by the # operator, so it cannot drift from the entry point,
  // which is exported under that same identifier. The host layer registers and deregisters the
  // function under this text, and both must use the same one for a function to be dropped again.
  // Renaming a row therefore changes what scripts have to call.
  const char* name;
  // Not the row's position, and not to be used as an index. WavLoadFuncs is number 1 at index 0,
  // WavTestOsc is number 12 at index 14, after WavMute with 15, and WavTest is number 999 at index
  // 31. Dispatch and the host layer work with the index, while reports and FunctionNumbered work
  // with this value. Numbers need not be in order or without gaps, only distinct, which a
  // static_assert beside the table checks.
  unsigned number;
  // Inclusive lower bound. A body may rely on this many places having been counted, but not on
  // each having characters, because a skipped argument is counted too. WavReadStereo accepts 3 to
  // 6: with three arguments, given(3) is false and text(3) reads as the empty string, so its body
  // can ask for an optional argument without testing the count first.
  unsigned fewest;
  // Inclusive upper bound. The largest in the table is 8, for WavCopyTrac, and equals Args::kKept,
  // the number of arguments Args stores. A row that allowed more would need kKept raised as well:
  // given(8) is false whatever the script passed, so a ninth argument would be counted but read as
  // left out. The count itself is not cut to kKept, which is why nine arguments to WavCopyTrac
  // arrive as 9 and are refused rather than taken as eight.
  unsigned most;
  // Rows write the bare enumerator, and ONDUL_FACTS puts the WrongCount scope in front of it.
  // Dispatch tests for kReturnOne only and treats any other value as kReport, so a further
  // enumerator would act as kReport until Dispatch is given a branch for it. It matters only once
  // the count has failed; an accepted call does not look at it.
  WrongCount wrong_count;
  // Written without the leading Wav, which the fixed text before it already supplies: "Reverb"
  // comes out as WavReverb, and a row giving "WavReverb" would show the prefix twice. It is a
  // field of its own because it cannot be derived by cutting that prefix from name: WavLoadFuncs
  // and WavDropFuncs are reported as LoadFunc and DropFunc, without the final s.
  const char* report_name;
  // A single string: the literals of a row stand side by side and the compiler joins them, so each
  // line has to carry its own newline, and a comma slipped between two of them would give the row
  // one value too many. By the table's convention > marks what the script passes, < what it gets
  // back, and square brackets an argument that may be left out. WavTest has nullptr here, so code
  // that prints this must test it first.
  const char* usage;
  // The address of a static member of fn, hence a plain function pointer called without an object.
  // Dispatch calls it with the row's own number as the last argument, so a body need not know its
  // number. The value it returns goes back unchanged through Dispatch to the interpreter as the
  // return code. It runs while the call's leases are alive, and an exception it lets escape is
  // caught in the host layer, which drops any result already written and answers through
  // AnswerEscapedException.
  Body body;
};

// Takes a whole row, whatever its values, and leaves only +1. Because each row brings its own plus
// sign, the rows need no separator between them: three rows after the leading 0 would read 0 +1 +1
// +1, which is 3. The macro is undefined right after use so that it does not reach the files
// including this header, while ONDUL_FUNCTION_TABLE stays defined because they expand it with
// macros of their own.
#define ONDUL_COUNT_ROW(...) +1
// Comes to 38 for the present rows, so valid indexes run from 0 to 37 and Dispatch refuses 38. The
// sum is a constant expression, which lets it size both the table of facts and the host layer's
// array of entry points. Adding or removing a row changes the count and both arrays in the same
// build. FunctionAt does not compare its index with this bound, so its callers have to stay below
// it themselves.
inline constexpr unsigned kFunctionCount = 0 ONDUL_FUNCTION_TABLE(ONDUL_COUNT_ROW);
#undef ONDUL_COUNT_ROW

// The row at this position of the table (registration order).
const FunctionFacts& FunctionAt(unsigned index);

// The row of this FunctionNumber; null for a number no row has.
const FunctionFacts* FunctionNumbered(unsigned function_number);

// One call of the function at index: the argument count is checked, then
// the body runs. An index beyond the table refuses the call.
unsigned Dispatch(unsigned index, const Args& args, Result& result);

// The answer to an exception that a call of the function at index let
// escape. Every exception the library can meet is a resource that could not
// be obtained (memory above all), so the call is refused with ErrorCode 107
// ("error in allocmem:"), reported with the function's own number.
unsigned AnswerEscapedException(unsigned index) noexcept;

}  // namespace ondul
