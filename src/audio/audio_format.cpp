/*
 * Describes libsndfile format codes and picks the ones to export with. A code packs a container
 * and an encoding into one int, so the lookups mask out the half they need before searching a
 * constant table. The choice of an export format runs the other way, from a keyword or a file
 * name's extension to a whole code, which ExportRate and EncodingBits then turn into the rate and
 * sample form that WriteAudio uses. The two frame conversions round to the nearest frame. Nothing
 * here keeps state, so calls may come in any order.
 */
#include "audio/audio_format.h"

#include <sndfile.h>

#include <cctype>
#include <string_view>

#include "core/sample.h"

namespace ondul::audio {
namespace {

struct Named {
  int code;
  const char* name;
  // Only the encodings use this; the container rows carry 0 as a filler.
  int bits;
};

constexpr Named kContainers[] = {
    {SF_FORMAT_WAV, "WAV", 0},   {SF_FORMAT_AIFF, "AIFF", 0}, {SF_FORMAT_AU, "AU", 0},
    {SF_FORMAT_RAW, "RAW", 0},   {SF_FORMAT_PAF, "PAF", 0},   {SF_FORMAT_SVX, "SVX", 0},
    {SF_FORMAT_NIST, "NIST", 0}, {SF_FORMAT_VOC, "VOC", 0},   {SF_FORMAT_IRCAM, "IRCAM", 0},
    {SF_FORMAT_W64, "W64", 0},   {SF_FORMAT_MAT4, "MAT4", 0}, {SF_FORMAT_MAT5, "MAT5", 0},
    {SF_FORMAT_PVF, "PVF", 0},   {SF_FORMAT_XI, "XI", 0},     {SF_FORMAT_HTK, "HTK", 0},
    {SF_FORMAT_SDS, "SDS", 0},   {SF_FORMAT_AVR, "AVR", 0},   {SF_FORMAT_WAVEX, "WAVEX", 0},
    {SF_FORMAT_SD2, "SD2", 0},   {SF_FORMAT_FLAC, "FLAC", 0}, {SF_FORMAT_CAF, "CAF", 0},
    {SF_FORMAT_WVE, "WVE", 0},   {SF_FORMAT_OGG, "OGG", 0},   {SF_FORMAT_MPC2K, "MPC2K", 0},
    {SF_FORMAT_RF64, "RF64", 0}, {SF_FORMAT_MPEG, "MPEG", 0},
};

// Bits are those of one stored sample; coded forms without a fixed sample
// width (GSM, Vorbis, Opus, MPEG) have 0.
constexpr Named kEncodings[] = {
    {SF_FORMAT_PCM_S8, "PCM_S8", 8},
    {SF_FORMAT_PCM_16, "PCM_16", 16},
    {SF_FORMAT_PCM_24, "PCM_24", 24},
    {SF_FORMAT_PCM_32, "PCM_32", 32},
    {SF_FORMAT_PCM_U8, "PCM_U8", 8},
    {SF_FORMAT_FLOAT, "FLOAT", 32},
    {SF_FORMAT_DOUBLE, "DOUBLE", 64},
    {SF_FORMAT_ULAW, "ULAW", 8},
    {SF_FORMAT_ALAW, "ALAW", 8},
    {SF_FORMAT_IMA_ADPCM, "IMA_ADPCM", 4},
    {SF_FORMAT_MS_ADPCM, "MS_ADPCM", 4},
    {SF_FORMAT_GSM610, "GSM610", 0},
    {SF_FORMAT_VOX_ADPCM, "VOX_ADPCM", 4},
    {SF_FORMAT_NMS_ADPCM_16, "NMS_ADPCM_16", 0},
    {SF_FORMAT_NMS_ADPCM_24, "NMS_ADPCM_24", 0},
    {SF_FORMAT_NMS_ADPCM_32, "NMS_ADPCM_32", 0},
    {SF_FORMAT_G721_32, "G721_32", 4},
    {SF_FORMAT_G723_24, "G723_24", 3},
    {SF_FORMAT_G723_40, "G723_40", 5},
    {SF_FORMAT_DWVW_12, "DWVW_12", 12},
    {SF_FORMAT_DWVW_16, "DWVW_16", 16},
    {SF_FORMAT_DWVW_24, "DWVW_24", 24},
    {SF_FORMAT_DWVW_N, "DWVW_N", 0},
    {SF_FORMAT_DPCM_8, "DPCM_8", 8},
    {SF_FORMAT_DPCM_16, "DPCM_16", 16},
    {SF_FORMAT_VORBIS, "VORBIS", 0},
    {SF_FORMAT_OPUS, "OPUS", 0},
    {SF_FORMAT_ALAC_16, "ALAC_16", 16},
    {SF_FORMAT_ALAC_20, "ALAC_20", 20},
    {SF_FORMAT_ALAC_24, "ALAC_24", 24},
    {SF_FORMAT_ALAC_32, "ALAC_32", 32},
    {SF_FORMAT_MPEG_LAYER_I, "MPEG_LAYER_I", 0},
    {SF_FORMAT_MPEG_LAYER_II, "MPEG_LAYER_II", 0},
    {SF_FORMAT_MPEG_LAYER_III, "MPEG_LAYER_III", 0},
};

// The result points into a constant table, so it stays valid for the whole run; null means the
// code has no row.
template <std::size_t N>
const Named* Find(const Named (&table)[N], int code) {
  for (const Named& n : table)
    if (n.code == code) return &n;
  return nullptr;
}

constexpr int kPcm16 = SF_FORMAT_PCM_16;

struct Choice {
  const char* word;
  int format;
};

// Each format appears once here, and each format in kExtensions appears here too, so
// ExportFormatWord can name whatever ExportFormatForName returns. Keep that when adding an
// extension.
constexpr Choice kKeywords[] = {
    {"WAV", SF_FORMAT_WAV | kPcm16},
    {"AIFF", SF_FORMAT_AIFF | kPcm16},
    {"FLAC", SF_FORMAT_FLAC | kPcm16},
    {"OGG", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"OPUS", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    {"AU", SF_FORMAT_AU | kPcm16},
    {"CAF", SF_FORMAT_CAF | kPcm16},
    {"W64", SF_FORMAT_W64 | kPcm16},
    {"RF64", SF_FORMAT_RF64 | kPcm16},
};

constexpr Choice kExtensions[] = {
    {"wav", SF_FORMAT_WAV | kPcm16},
    {"aif", SF_FORMAT_AIFF | kPcm16},
    {"aiff", SF_FORMAT_AIFF | kPcm16},
    {"flac", SF_FORMAT_FLAC | kPcm16},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    {"au", SF_FORMAT_AU | kPcm16},
    {"snd", SF_FORMAT_AU | kPcm16},
    {"caf", SF_FORMAT_CAF | kPcm16},
    {"w64", SF_FORMAT_W64 | kPcm16},
    {"rf64", SF_FORMAT_RF64 | kPcm16},
};

// An extension as it is written against a lower-case one of the table.
bool SameInAnyCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  // Only text is lowered, so the table's words must be lower case to match. The cast matters
  // because tolower is undefined for a negative char, which a byte above 127 can be.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  return true;
}

}  // namespace

const char* ContainerName(int format) {
  const Named* n = Find(kContainers, format & SF_FORMAT_TYPEMASK);
  return n != nullptr ? n->name : "UNKNOWN";
}

const char* EncodingName(int format) {
  const Named* n = Find(kEncodings, format & SF_FORMAT_SUBMASK);
  return n != nullptr ? n->name : "UNKNOWN";
}

// An unknown encoding gives 0, the same as a coded form, and the export then hands it floats.
int EncodingBits(int format) {
  const Named* n = Find(kEncodings, format & SF_FORMAT_SUBMASK);
  return n != nullptr ? n->bits : 0;
}

// A width of 16 or less in the table is not enough: ULAW has 8 and DPCM_16 has 16, yet both answer
// false.
bool IsExactIn16Bits(int format) {
  const int sub = format & SF_FORMAT_SUBMASK;
  return sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_16;
}

bool HeaderCountIsExact(int format) { return (format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG; }

int64_t FramesAtTracRate(int64_t frames, int rate) {
  if (frames <= 0 || rate <= 0) return 0;
  if (rate == kSampleRateInt) return frames;
  // Adding half the divisor makes the division round to nearest: 100 frames at 48000 Hz are 91.875
  // at 44100, and 4434000 / 48000 gives 92. The product can pass 64 bits, hence the wider type.
  const __int128 scaled = static_cast<__int128>(frames) * kSampleRateInt + rate / 2;
  const __int128 out = scaled / rate;
  // A rate below 44100 enlarges the count, so a huge one is capped instead of wrapping.
  return out > INT64_MAX ? INT64_MAX : static_cast<int64_t>(out);
}

int64_t FramesFromTracRate(int64_t frames, int rate) {
  if (frames <= 0 || rate <= 0) return 0;
  // The reverse scaling: 100 frames become 108.84 at 48000 Hz, and 4822050 / 44100 gives 109.
  // ConvertedWrite stops at this count.
  const __int128 scaled = static_cast<__int128>(frames) * rate + kSampleRateInt / 2;
  const __int128 out = scaled / kSampleRateInt;
  return out > INT64_MAX ? INT64_MAX : static_cast<int64_t>(out);
}

// The match is case-sensitive, unlike that of extensions, so "wav" finds nothing.
std::optional<int> ExportFormatForKeyword(std::string_view keyword) {
  for (const Choice& c : kKeywords)
    if (keyword == c.word) return c.format;
  return std::nullopt;
}

std::optional<int> ExportFormatForName(std::string_view file_name) {
  // Cutting the directory off first keeps a dot in it from counting: "a.wav/take" has no
  // extension. Only the last dot counts, so "take.v2.FLAC" is FLAC.
  const std::size_t slash = file_name.find_last_of('/');
  const std::string_view base =
      slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = base.substr(dot + 1);
    for (const Choice& c : kExtensions)
      if (SameInAnyCase(extension, c.word)) return c.format;
  }
  return std::nullopt;
}

// The whole code must match, so WAV with PCM_24 gives "UNKNOWN".
const char* ExportFormatWord(int format) {
  for (const Choice& c : kKeywords)
    if (format == c.format) return c.word;
  return "UNKNOWN";
}

// Opus has no 44100 Hz mode, so its frames must pass through the converter; a rate other than the
// tracs' is what makes the export set one up.
int ExportRate(int format) {
  constexpr int kOpusRate = 48000;
  return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? kOpusRate : kSampleRateInt;
}

}  // namespace ondul::audio
