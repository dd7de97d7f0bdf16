// Names and choices of the file formats that libsndfile reads and writes.
// Formats are libsndfile's SF_FORMAT_* numbers (container | encoding); no
// libsndfile header is needed to use these.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ondul::audio {

// libsndfile's own names of a format's container and encoding, as in its
// SF_FORMAT_ constants without the prefix ("WAV", "WAVEX", "FLAC", "PCM_24",
// "VORBIS"); "UNKNOWN" for a number that libsndfile has no name for.
const char* ContainerName(int format);
const char* EncodingName(int format);

// Bits of one sample of the encoding, 0 where it has none (MP3, Vorbis).
int EncodingBits(int format);

// True when the samples read as exact 16-bit values (8- and 16-bit PCM):
// at 44100 Hz such a file is copied, not converted.
bool IsExactIn16Bits(int format);

// True when the frame count in the file's header is the number of frames it
// decodes to. Not so for MPEG: its count is an estimate, which the decoder's
// handling of encoder delay and padding changes.
bool HeaderCountIsExact(int format);

// Frames that frames at rate become at 44100 Hz, rounded to the nearest.
int64_t FramesAtTracRate(int64_t frames, int rate);

// Frames that frames at 44100 Hz become at rate, rounded to the nearest.
int64_t FramesFromTracRate(int64_t frames, int rate);

// The format that WavExport writes for a format keyword (upper case, whole
// word: WAV, AIFF, FLAC, OGG, OPUS, MP3, AU, CAF, W64, RF64); none for
// another word.
std::optional<int> ExportFormatForKeyword(std::string_view keyword);

// The format for a file name's extension (any case); none for a name
// without one of the table's extensions.
std::optional<int> ExportFormatForName(std::string_view file_name);

// The keyword of a format that WavExport writes ("FLAC", "OPUS").
const char* ExportFormatWord(int format);

// The rate a format is written at: 44100 Hz, but 48000 Hz for Opus, which
// takes none nearer (libsndfile's Opus writer refuses 44100).
int ExportRate(int format);

}  // namespace ondul::audio
