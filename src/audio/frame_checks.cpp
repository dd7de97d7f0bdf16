#include "audio/frame_checks.h"

#include <sndfile.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "audio/audio_format.h"

namespace ondul::audio {
namespace {

constexpr int64_t kStreamPlaceholder = (int64_t{1} << 31) - (int64_t{1} << 24);

// The lines of libsndfile's log that give a data chunk's size, as it writes
// them, blanks before the name left out.
constexpr std::string_view kDataLines[] = {"data :", "SSND :", "Data Size"};
constexpr std::string_view kShouldBe = "(should be ";

// A line "NAME : ANNOUNCED (should be HELD)": true with the two sizes.
bool DataSizeLine(std::string_view line, int64_t* announced, int64_t* held) {
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
  bool named = false;
  for (std::string_view name : kDataLines) named = named || line.starts_with(name);
  const std::size_t colon = line.find(':'), should = line.find(kShouldBe);
  if (!named || colon == std::string_view::npos || should == std::string_view::npos) return false;
  // The log's lines end in '\n', and the buffer in '\0': strtoll stops there.
  *announced = std::strtoll(line.data() + colon + 1, nullptr, 10);
  *held = std::strtoll(line.data() + should + kShouldBe.size(), nullptr, 10);
  return true;
}

// The bits a sample takes in the file where each is stored as it is (PCM,
// float, the 8-bit logarithmic forms); 0 for a coded form (FLAC, whatever
// its sample width, ALAC, Vorbis, MP3, the ADPCM forms).
int StoredBits(int format) {
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) return 0;
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return EncodingBits(format);
    default: return 0;
  }
}

}  // namespace

bool CountFitsTheFile(int64_t frames, int format, int channels, int64_t bytes, Reason* reason) {
  if (frames < 0 || frames == SF_COUNT_MAX) {
    reason->Set("the number of frames cannot be told");
    return false;
  }
  if (bytes < 0 || channels <= 0) return true;
  const int bits = StoredBits(format);
  const bool fits = bits > 0 ? __int128{frames} * channels * bits <= __int128{bytes} * 8
                             : __int128{frames} <= __int128{bytes} * kMostFramesPerCodedByte;
  if (!fits)
    reason->Format("%" PRId64 " frames announced, more than the file's %" PRId64 " bytes hold",
                   frames, bytes);
  return fits;
}

bool DataHoldsWhatTheHeaderAnnounces(SNDFILE* file, int64_t frames, Reason* reason) {
  char log[16384];
  const int length = sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
  if (length <= 0) return true;
  log[std::min<std::size_t>(static_cast<std::size_t>(length), sizeof log - 1)] = '\0';
  for (std::string_view rest(log); !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    int64_t announced = 0, held = 0;
    if (DataSizeLine(rest.substr(0, end), &announced, &held) && announced > held &&
        announced < kStreamPlaceholder) {
      reason->Format("the data ends after %" PRId64 " frames: %" PRId64 " of the %" PRId64
                     " bytes its header announces",
                     frames, held, announced);
      return false;
    }
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return true;
}

}  // namespace ondul::audio
