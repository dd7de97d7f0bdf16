// WavQueryFile, WavReadStereo, WavReadMono, WavWriteStereo and WavWriteMono:
// argument checks in order, then the work on the open file.
#include <cinttypes>
#include <cstdio>

#include "rexx/frame.h"
#include "trac/wav_file.h"
#include "trac/wav_read_file.h"
#include "trac/wav_write_file.h"
#include "trac/wave_header.h"

namespace ondul::fn {
namespace {

// Frames read when the call sets no length: 2^26.
constexpr uint32_t kDefaultFrameLimit = uint32_t{1} << 26;

// Serves both the stereo and the mono read. The arguments are checked first and the file is opened
// last, so a call refused for its arguments does not touch the file. The pointers are only read
// here; ReadWavFile checks the tracs themselves once the header has given the frame count.
unsigned ReadCall(const Args& args, Result& result, unsigned fn, bool stereo) {
  wav::ReadRequest request;
  request.function_number = fn;
  request.tracs.stereo = stereo;
  request.frame_limit = kDefaultFrameLimit;
  if (!wav::ReadTracPointers(args, fn, &request.tracs)) return kRefused;

  // Stereo has one more pointer argument, which shifts the rest: mode, offset and length are
  // arguments 3, 4 and 5 for stereo, but 2, 3 and 4 for mono.
  const unsigned type_index = stereo ? 3 : 2;
  const unsigned offset_index = type_index + 1;
  const unsigned length_index = type_index + 2;
  // "NOMIX", like any word that is not MIX, keeps the default.
  if (MatchesKeyword(args.text(type_index), "MIX")) request.mode = wav::Mode::kMix;
  // Without an offset, reading starts right after the 44-byte header, the same place that offset
  // 44 names.
  if (args.given(offset_index)) {
    const int32_t offset = ReadWhole(args.text(offset_index));
    if (offset == 0) return Refuse(fn, ErrorCode::kInvalidSampleCount);
    request.offset = offset;
  }
  // When the length is left out, the limit stays at 2^26 frames even if the data chunk has more. A
  // length of -1 raises it to UINT32_MAX, so the smaller value ReadWavFile picks is the data
  // chunk's frame count.
  if (args.given(length_index)) {
    const int32_t length = ReadWhole(args.text(length_index));
    if (length == 0) return Refuse(fn, ErrorCode::kInvalidSampleCount);
    // A negative length sets no limit of its own: the data chunk does.
    request.frame_limit = length > 0 ? static_cast<uint32_t>(length) : UINT32_MAX;
  }

  std::FILE* file = wav::OpenNamedFile(args, "rb", fn);
  if (file == nullptr) return wav::AnswerStatus(result, Number(ErrorCode::kFileNotOpened));
  return wav::FinishFileCall(file, wav::ReadWavFile(file, request), false, fn, result);
}

// Mode "wb" empties an existing file, so the pointers and the length are read before the open.
// Whether the tracs hold that many samples is checked later, in WriteWavFile, after the header is
// written.
unsigned WriteCall(const Args& args, Result& result, unsigned fn, bool stereo) {
  const unsigned length_index = stereo ? 3 : 2;
  wav::WriteRequest request;
  request.function_number = fn;
  request.tracs.stereo = stereo;
  if (!wav::ReadTracPointers(args, fn, &request.tracs)) return kRefused;
  // A negative length is refused like 0, before the file is touched.
  if (!ReadLengthArg(args, length_index, fn, ErrorCode::kInvalidSampleCount, &request.frames)) return kRefused;

  std::FILE* file = wav::OpenNamedFile(args, "wb", fn);
  if (file == nullptr) return wav::AnswerStatus(result, Number(ErrorCode::kFileNotOpened));
  return wav::FinishFileCall(file, wav::WriteWavFile(file, request), true, fn, result);
}

}  // namespace

unsigned WavQueryFile(const Args& args, Result& result, unsigned fn) {
  std::FILE* file = wav::OpenNamedFile(args, "rb", fn);
  if (file == nullptr) return wav::AnswerStatus(result, Number(ErrorCode::kFileNotOpened));
  wav::WaveHeader header;
  if (!wav::ReadHeader(file, &header)) {
    ReportError(fn, ErrorCode::kHeaderNotRead);
    std::fclose(file);
    return wav::AnswerStatus(result, Number(ErrorCode::kHeaderNotRead));
  }
  // The header is a copy in memory, so the file can be closed before the tags and fields are
  // looked at.
  if (std::fclose(file) != 0) return Refuse(fn, ErrorCode::kFileNotClosed);
  if (!wav::HasRiffWaveTags(header)) {
    result.format("%s", "NOWAV");
    return kAccepted;
  }
  // A 16-bit stereo header at 44100 Hz with 4000 data bytes answers "2 44100 16 1000".
  const wav::QueryNumbers q = wav::Query(header);
  result.format("%d %d %d %" PRId64, q.channels, q.sample_rate, q.bits, q.frames);
  return kAccepted;
}

unsigned WavReadStereo(const Args& args, Result& result, unsigned fn) {
  return ReadCall(args, result, fn, true);
}
unsigned WavReadMono(const Args& args, Result& result, unsigned fn) {
  return ReadCall(args, result, fn, false);
}
unsigned WavWriteStereo(const Args& args, Result& result, unsigned fn) {
  return WriteCall(args, result, fn, true);
}
unsigned WavWriteMono(const Args& args, Result& result, unsigned fn) {
  return WriteCall(args, result, fn, false);
}

}  // namespace ondul::fn
