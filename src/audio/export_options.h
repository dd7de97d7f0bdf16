// WavExport's options: the encoder settings a script may choose, checked
// against the format before the file is made, and given to libsndfile once
// the file is open, before its first frame.
#pragma once

#include <string_view>

#include "audio/reason.h"

struct sf_private_tag;  // libsndfile's SNDFILE

namespace ondul::audio {

// Blank-separated words, upper case, each whole:
//   QUALITY=q  0 to 1, for FLAC, Ogg/Vorbis, Opus and MP3:
//              for Vorbis, Opus and MP3 the encoder's quality (1 is the
//              best sound and the largest file; libsndfile's
//              SFC_SET_VBR_ENCODING_QUALITY); for FLAC, whose sound is
//              always exact, its compression level (1 is the strongest
//              compression, the smallest file and the slowest write;
//              SFC_SET_COMPRESSION_LEVEL).
//   CBR=kbps   MP3 only: a constant bit rate, one of the rates of MPEG-1
//              Layer III (32 40 48 56 64 80 96 112 128 160 192 224 256 320).
// Without them libsndfile's defaults stand (MP3: variable bit rate).
struct ExportOptions {
  double quality = -1;  // below 0: not given
  int cbr_kbps = 0;     // 0: not given
};

// False, with the reason (the refused word and why), for a word that is
// none of the above, a value out of range, an option the format has not
// (QUALITY for PCM, CBR for any format but MP3), or QUALITY with CBR (both
// would choose MP3's bit rate).
bool ParseExportOptions(std::string_view text, int format, ExportOptions* out, Reason* reason);

// Gives the options to the encoder of a file open for writing in that
// format, before anything is written: false, with the reason, when
// libsndfile does not take them.
bool ApplyExportOptions(sf_private_tag* file, int format, const ExportOptions& options,
                        Reason* reason);

}  // namespace ondul::audio
