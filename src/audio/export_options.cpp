#include "audio/export_options.h"

#include <sndfile.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "audio/audio_format.h"

namespace ondul::audio {
namespace {

constexpr std::string_view kQuality = "QUALITY=";
constexpr std::string_view kCbr = "CBR=";

// The bit rates of MPEG-1 Layer III (an MP3 at 44100 Hz), in kbit/s.
constexpr int kMp3Rates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kMp3Lowest = kMp3Rates[0];
constexpr int kMp3Highest = kMp3Rates[std::size(kMp3Rates) - 1];

// libsndfile hands an MP3's quality q to lame as its VBR quality (1 − q) × 10,
// which lame takes up to 9.999 only: QUALITY=0 is given as this.
constexpr double kMp3LowestQuality = 0.0001;

// Of a refused word, the reason quotes this many characters at most.
constexpr int kQuotedLength = 64;

bool HasQuality(int format) {
  const int sub = format & SF_FORMAT_SUBMASK;
  return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC || sub == SF_FORMAT_VORBIS ||
         sub == SF_FORMAT_OPUS || sub == SF_FORMAT_MPEG_LAYER_III;
}

bool IsMp3(int format) { return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III; }

bool ParseQuality(std::string_view text, double* out) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The comparison is false for NaN.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !(value >= 0 && value <= 1))
    return false;
  *out = value;
  return true;
}

bool ParseMp3Rate(std::string_view text, int* out) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      std::find(std::begin(kMp3Rates), std::end(kMp3Rates), value) == std::end(kMp3Rates))
    return false;
  *out = value;
  return true;
}

// The compression level for which libsndfile 1.2 makes an MP3 of that
// constant rate: it takes 320 − level × (320 − 32) kbit/s, truncated, and
// lame the nearest rate of its table. The level is chosen for kbps + 0.5, so
// that either way the rate is kbps itself.
double CompressionLevelForMp3Rate(int kbps) {
  const double level = (kMp3Highest - (kbps + 0.5)) / (kMp3Highest - kMp3Lowest);
  return std::clamp(level, 0.0, 1.0);
}

void RefuseMp3Rate(int shown, const char* word, Reason* reason) {
  char rates[64] = {};  // the 14 rates take 49 characters
  std::size_t used = 0;
  for (const int rate : kMp3Rates) {
    if (used >= sizeof rates) break;
    used += static_cast<std::size_t>(
        std::snprintf(rates + used, sizeof rates - used, "%s%d", used == 0 ? "" : " ", rate));
  }
  reason->Format("%.*s: the rates are %s", shown, word, rates);
}

bool Command(SNDFILE* file, int command, double value) {
  return sf_command(file, command, &value, sizeof value) == SF_TRUE;
}

}  // namespace

bool ParseExportOptions(std::string_view text, int format, ExportOptions* out, Reason* reason) {
  *out = ExportOptions{};
  constexpr std::string_view kBlanks = " \t";
  const char* word_of_format = ExportFormatWord(format);
  while (true) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::string_view word = text.substr(0, text.find_first_of(kBlanks));
    text.remove_prefix(word.size());
    const int shown = static_cast<int>(std::min<std::size_t>(word.size(), kQuotedLength));
    if (word.starts_with(kQuality)) {
      if (!ParseQuality(word.substr(kQuality.size()), &out->quality)) {
        reason->Format("%.*s: a quality is a number from 0 to 1", shown, word.data());
        return false;
      }
      if (!HasQuality(format)) {
        reason->Format("%.*s: %s has no quality setting", shown, word.data(), word_of_format);
        return false;
      }
    } else if (word.starts_with(kCbr)) {
      if (!ParseMp3Rate(word.substr(kCbr.size()), &out->cbr_kbps)) {
        RefuseMp3Rate(shown, word.data(), reason);
        return false;
      }
      if (!IsMp3(format)) {
        reason->Format("%.*s: a constant bit rate is for MP3 only", shown, word.data());
        return false;
      }
    } else {
      reason->Format("%.*s: no such option", shown, word.data());
      return false;
    }
  }
  if (out->quality >= 0 && out->cbr_kbps > 0) {
    reason->Set("QUALITY with CBR: a constant bit rate has no quality setting");
    return false;
  }
  return true;
}

bool ApplyExportOptions(SNDFILE* file, int format, const ExportOptions& options, Reason* reason) {
  if (options.cbr_kbps > 0) {
    int mode = SF_BITRATE_MODE_CONSTANT;
    // The setting answers 0 whether it was taken or not: the mode is read back.
    sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    if (sf_command(file, SFC_GET_BITRATE_MODE, nullptr, 0) != SF_BITRATE_MODE_CONSTANT ||
        !Command(file, SFC_SET_COMPRESSION_LEVEL, CompressionLevelForMp3Rate(options.cbr_kbps))) {
      reason->Format("libsndfile did not take CBR=%d", options.cbr_kbps);
      return false;
    }
  }
  if (options.quality >= 0) {
    const bool flac = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
    const double value =
        IsMp3(format) ? std::max(options.quality, kMp3LowestQuality) : options.quality;
    if (!Command(file, flac ? SFC_SET_COMPRESSION_LEVEL : SFC_SET_VBR_ENCODING_QUALITY, value)) {
      reason->Format("libsndfile did not take QUALITY=%g", options.quality);
      return false;
    }
  }
  return true;
}

}  // namespace ondul::audio
