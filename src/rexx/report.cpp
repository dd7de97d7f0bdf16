#include "rexx/report.h"

#include <cstdio>
#include <iterator>

#include "rexx/call.h"

namespace ondul {
namespace {

struct NameEntry {
  unsigned number;
  const char* text;
};

constexpr NameEntry kNames[] = {
    {1, "LoadFunc"},     {2, "DropFunc"},       {3, "AllocTrac"},     {4, "DropTrac"},
    {5, "QueryFile"},    {6, "ReadStereo"},     {7, "WriteStereo"},   {8, "ReadMono"},
    {9, "WriteMono"},    {10, "CopyTrac"},      {11, "SinOsc"},       {12, "TestOsc"},
    {13, "WhiteNoiseOsc"}, {14, "PinkNoiseOsc"}, {15, "Mute"},        {16, "FilterBand"},
    {17, "FilterHigh"},  {18, "FilterLow"},     {19, "Reverb"},       {20, "Revert"},
    {21, "Eco"},         {22, "Peek"},          {23, "Poke"},         {24, "Peak"},
    {25, "Seek"},        {26, "Analyze"},       {27, "Dyn"},          {28, "Avg"},
    {29, "Vocoder"},     {30, "Conv"},          {31, "GraphEQ"},      {999, "Test"},
    // The sound-file functions.
    {32, "QueryAudio"},  {33, "Import"},        {34, "Export"},
};

struct MessageEntry {
  unsigned code;
  const char* text;
};

constexpr MessageEntry kMessages[] = {
    {1, "invalid parameter:\n"},
    {2, "invalid value\n"},
    {3, "no RIFF wave file\n"},
    {4, "invalid pointer\n"},
    {5, "bad trac\n"},
    {6, "insufficient trac size\n"},
    {7, "invalid offset\n"},
    {8, "invalid number of samples\n"},
    {9, "invalid central frequency\n"},
    {10, "invalid frequency\n"},
    {11, "invalid band width\n"},
    {12, "invalid amplitude (from -9 to 9)\n"},
    {13, "invalid amplitude (from >0 to <1)\n"},
    {14, "invalid amplitude (from 0 to 1)\n"},
    {15, "invalid envelope (COST, LIN o LOG)\n"},
    {16, "invalid resolution (8 or 16 bit)\n"},
    {17, "invalid type for copy (MIX o NOMIX)\n"},
    {18, "invalid value for delay\n"},
    {19, "invalid band (OTTAVE|TERZE|CROMATICA|LOGARITMICA|LINEARE)\n"},
    {20, "error accessing stem\n"},
    {21, "different size of stems\n"},
    {22, "elements of stem > max (256)\n"},
    {100, "Error in REXX variable pool interface:\n"},
    {101, "error open file\n"},
    {102, "error close file\n"},
    {103, "error read RIFF struct\n"},
    {104, "error write RIFF struct\n"},
    {105, "error in DosAllocMem:\n"},
    {106, "error in DosFreeMem:\n"},
    {107, "error in allocmem:\n"},
    {108, "error in freemem:\n"},
    // The sound-file functions: each of 120, 121, 122, 125 and 126 is
    // followed by a line with the file's name and the reason.
    {120, "error open audio file:\n"},
    {121, "error read audio data:\n"},
    {122, "error write audio data:\n"},
    {123, "invalid format (WAV|AIFF|FLAC|OGG|MP3|AU|CAF|W64|RF64)\n"},
    {124, "invalid option (NODITHER|CHANNELS=n[,m])\n"},
    {125, "invalid choice of channels:\n"},
    {126, "error in resampler:\n"},
};

// Usage lines, one string per function (lines joined), indexed by FunctionNumber.
const char* const kUsage[35] = {
    nullptr,
    /* 1 */ "      < 0 | error\n",
    /* 2 */ "      < 0 | error\n",
    /* 3 */ "      > samples\n      < pointer\n",
    /* 4 */ "      > pointer\n      < 0 | error\n",
    /* 5 */ "      > file name\n      < 'NOWAV' | n_channel sample_rate n_bit n_samples\n",
    /* 6 */
    "      > file name\n      > pointer to left channel\n      > pointer to right channel\n"
    "     [> type of read (MIX|NOMIX)]\n     [> offset\n     [> length (samples)]\n"
    "      < 0 | error\n",
    /* 7 */
    "      > file name\n      > pointer to left channel\n      > pointer to right channel\n"
    "      > length (samples)\n      < 0 | error\n",
    /* 8 */ "      > file name\n      > pointer\n      < 0 | error\n",
    /* 9 */ "      > file name\n      > pointer\n      > length (samples)\n      < 0 | error\n",
    /* 10 */
    "      > pointer to source\n      > pointer to destination\n      > length (samples)\n"
    "     [> initial amplitude]\n     [> final amplitude]\n     [> envelope (COST|LIN|LOG)]\n"
    "     [> type of copy (MIX|NOMIX|INV_MIX|INV_NOMIX)]\n      < 0 | error\n",
    /* 11 */
    "      > pointer\n      > length (samples)\n      > frequency in hertz\n"
    "      > amplitude (from 0 to 1)\n      < 0 | error\n",
    /* 12 */ "      > pointer\n      > length (samples)\n      > amplitude (from 0 to 1)\n      < 0 | error\n",
    /* 13 */ "      > pointer\n      > length (samples)\n      > amplitude (from 0 to 1)\n      < 0 | error\n",
    /* 14 */ "      > pointer\n      > length (samples)\n      > amplitude (from 0 to 1)\n      < 0 | error\n",
    /* 15 */ "      > pointer\n      > length (samples)\n      < 0 | error\n",
    /* 16 */
    "      > pointer\n      > length (samples)\n      > central frequency\n      > band width\n"
    "      > amplitude\n      < 0 | error\n",
    /* 17 */
    "      > pointer\n      > length (samples)\n      > frequency band limit\n      > amplitude\n"
    "      < 0 | error\n",
    /* 18 */
    "      > pointer\n      > length (samples)\n      > frequency band limit\n      > amplitude\n"
    "      < 0 | error\n",
    /* 19 */
    "      > pointer\n      > length (samples)\n      > stem of delay (samples)\n"
    "      > stem of amplitude (from 0 to 1)\n      < 0 | error\n",
    /* 20 */ "      > pointer\n      > length (samples)\n      < 0 | error\n",
    /* 21 */
    "      > pointer\n      > length (samples)\n      > delay (samples)\n"
    "      > amplitude (from 0 to 1)\n      < 0 | error\n",
    /* 22 */ "      > pointer\n      < sample value\n",
    /* 23 */ "      > pointer\n      > sample value\n      < 0 | error\n",
    /* 24 */ "      > pointer\n      > length (samples)\n      < max peak value | error\n",
    /* 25 */ "      > pointer\n      > length (samples)\n      > value of limit\n      < offset | error\n",
    /* 26 */
    "      > pointer\n      > band (OTTAVE|TERZE|CROMATICA|LOGARITMICA|LINEARE)\n"
    "      > stem of spectrum power\n      < 0 | error\n",
    /* 27 */
    "      > pointer\n      > length (samples)\n      > dinamic (<1=compress, >1=expand)\n"
    "      < 0 | error\n",
    /* 28 */
    "      > pointer\n      > length (samples)\n      [> avg value (from -1 to 1)\n"
    "      < 0 | avg_signed avg_abs\n",
    /* 29 */ "      > pointer\n      > length (samples)\n      > gain (from 0 to 1)\n      < 0 | error\n",
    /* 30 */ "      > pointer\n      > pointer\n      > length (samples)\n      < 0 | error\n",
    /* 31 */ "      > pointer\n      > length (samples)\n      > stem of band amplitude\n      < 0 | error\n",
    // The sound-file functions.
    /* 32 */
    "      > file name\n"
    "      < n_channel sample_rate n_bit n_frames n_frames_44100 container encoding | error\n",
    /* 33 */
    "      > file name\n      > pointer to left channel\n     [> pointer to right channel]\n"
    "     [> options (NODITHER CHANNELS=n[,m])]\n      < n_frames | -error\n",
    /* 34 */
    "      > file name\n      > pointer to left channel\n"
    "      > pointer to right channel (empty: mono)\n      > length (samples)\n"
    "     [> format (WAV|AIFF|FLAC|OGG|MP3|AU|CAF|W64|RF64)]\n      < 0 | error\n",
};

}  // namespace

const char* FunctionNameText(unsigned function_number) {
  for (const NameEntry& e : kNames)
    if (e.number == function_number) return e.text;
  return "\n*** name of function not available ***";
}

const char* ErrorMessageText(unsigned code) {
  for (const MessageEntry& e : kMessages)
    if (e.code == code) return e.text;
  return "*** error description non available ***";
}

void PrintUsage(unsigned function_number) {
  if (function_number >= 1 && function_number < std::size(kUsage))
    std::fputs(kUsage[function_number], stdout);
  else
    std::fputs("*** descrizione funzione non disponibile ***", stdout);
}

void ReportError(unsigned function_number, unsigned code) {
  std::fputs("Ondul: function Wav", stdout);
  std::fputs(FunctionNameText(function_number), stdout);
  std::fputs(".\n       ", stdout);
  std::fputs(ErrorMessageText(code), stdout);
  if (code == 1) PrintUsage(function_number);
}

unsigned Refuse(unsigned function_number, unsigned code) {
  ReportError(function_number, code);
  return kRefused;
}

}  // namespace ondul
