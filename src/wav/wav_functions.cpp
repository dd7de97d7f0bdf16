// WavQueryFile, WavReadStereo, WavReadMono, WavWriteStereo and WavWriteMono:
// argument checks in order, then the work on the open file.
#include <cinttypes>
#include <cstdio>

#include "frame/overflow_count.h"
#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "wav/wav_file.h"
#include "wav/wav_format.h"
#include "wav/wav_output.h"

namespace ondul {
namespace {

// The answer of an accepted file call: its status as the result, after the
// error block of a failure.
unsigned Answer(unsigned function_number, wav::FileStatus status, Result& result) {
  const auto code = static_cast<unsigned>(status);
  if (status != wav::FileStatus::kDone) ReportError(function_number, static_cast<ErrorCode>(code));
  result.format("%i", code);
  return kAccepted;
}

unsigned ReadCall(const Args& args, Result& result, unsigned fn, bool stereo) {
  wav::ReadRequest request;
  request.tracs.stereo = stereo;
  // With no length the data chunk sets the limit: every frame the trac check
  // below demanded room for is read.
  request.frame_limit = UINT32_MAX;
  if (!wav::ReadTracPointers(args, fn, &request.tracs)) return kRefused;

  const unsigned type_index = stereo ? 3 : 2;
  const unsigned offset_index = type_index + 1;
  const unsigned length_index = type_index + 2;
  // "NOMIX", like any word that is not MIX, keeps the default.
  if (MatchesKeyword(args.text(type_index), "MIX")) request.mode = wav::Mode::kMix;
  if (args.given(offset_index)) {
    const int32_t offset = ReadWhole(args.text(offset_index));
    if (offset == 0) return Refuse(fn, ErrorCode::kInvalidSampleCount);
    request.offset = offset;
  }
  if (args.given(length_index)) {
    const int32_t length = ReadWhole(args.text(length_index));
    if (length == 0) return Refuse(fn, ErrorCode::kInvalidSampleCount);
    // A negative length sets no limit of its own: the data chunk does.
    request.frame_limit = length > 0 ? static_cast<uint32_t>(length) : UINT32_MAX;
  }

  wav::WavFile file(args);
  if (!file.is_open()) return Answer(fn, wav::FileStatus::kNotOpened, result);
  wav::WaveHeader header;
  wav::FileStatus status = file.ReadHeader(&header);
  if (status == wav::FileStatus::kDone) status = file.StartData(header, request);
  if (status != wav::FileStatus::kDone) return Answer(fn, status, result);
  // Each trac must hold the whole data chunk, whatever the offset and limit.
  const wav::IntoTracs tracs =
      wav::CheckTracs(request.tracs, wav::FramesInData(header, stereo), fn);
  if (tracs.left == nullptr) return kRefused;
  int64_t wrapped = 0;
  const wav::FileStatus read = file.ReadData(header, request, tracs, wrapped);
  SetOverflows(wrapped);
  return Answer(fn, file.Close(read), result);
}

unsigned WriteCall(const Args& args, Result& result, unsigned fn, bool stereo) {
  const unsigned length_index = stereo ? 3 : 2;
  wav::WriteRequest request;
  request.tracs.stereo = stereo;
  if (!wav::ReadTracPointers(args, fn, &request.tracs)) return kRefused;
  // A negative length is refused like 0, before the file is touched.
  if (!ReadLengthArg(args, length_index, fn, ErrorCode::kInvalidSampleCount, &request.frames))
    return kRefused;

  wav::WavOutput file(args);
  if (!file.is_open()) return Answer(fn, wav::FileStatus::kNotOpened, result);
  // Checked once the file is open, before a byte is written: a refused trac
  // leaves the target as it was (the file's end removes what was opened).
  const wav::IntoTracs tracs = wav::CheckTracs(request.tracs, request.frames, fn);
  if (tracs.left == nullptr) return kRefused;
  return Answer(fn, file.Write(request, tracs), result);
}

}  // namespace

unsigned fn::WavQueryFile(const Args& args, Result& result, unsigned fn) {
  wav::WavFile file(args);
  if (!file.is_open()) return Answer(fn, wav::FileStatus::kNotOpened, result);
  wav::WaveHeader header;
  const wav::FileStatus status = file.ReadHeader(&header);
  if (status != wav::FileStatus::kDone) return Answer(fn, status, result);
  // A failed close is a refusal here, with no result.
  if (file.Close(status) != wav::FileStatus::kDone) return Refuse(fn, ErrorCode::kFileNotClosed);
  if (!wav::HasRiffWaveTags(header)) {
    result.format("%s", "NOWAV");
    return kAccepted;
  }
  const wav::QueryNumbers q = wav::Query(header);
  result.format("%d %d %d %" PRId64, q.channels, q.sample_rate, q.bits, q.frames);
  return kAccepted;
}

unsigned fn::WavReadStereo(const Args& args, Result& result, unsigned fn) {
  return ReadCall(args, result, fn, true);
}
unsigned fn::WavReadMono(const Args& args, Result& result, unsigned fn) {
  return ReadCall(args, result, fn, false);
}
unsigned fn::WavWriteStereo(const Args& args, Result& result, unsigned fn) {
  return WriteCall(args, result, fn, true);
}
unsigned fn::WavWriteMono(const Args& args, Result& result, unsigned fn) {
  return WriteCall(args, result, fn, false);
}

}  // namespace ondul
