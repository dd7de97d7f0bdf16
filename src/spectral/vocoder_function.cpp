// WavVocoder.
#include <cstdint>
#include <limits>
#include <mutex>

#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "spectral/spectral_gate.h"
#include "spectral/vocoder_state.h"
#include "frame/check_trac.h"
#include "frame/overflow_count.h"

namespace ondul {

// source, destination, length, threshold in millionths of full scale.
unsigned fn::WavVocoder(const Args& args, Result& result, unsigned fn) {
  int32_t source = 0, destination = 0, n = 0;
  if (!ReadPointerArg(args, 0, fn, &source) || !ReadPointerArg(args, 1, fn, &destination))
    return kRefused;
  if (!ReadLengthArg(args, 2, fn, ErrorCode::kInvalidValue, &n)) return kRefused;
  // The frames run past the n-th sample; a span beyond 32 bits fits no trac
  // and is refused as one that does not fit.
  const int64_t span = spectral::GateSpan(n);
  const int32_t count = static_cast<int32_t>(
      span > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : span);
  const Run in = CheckTrac(source, count, fn);
  if (!in) return kRefused;
  const Run out = CheckTrac(destination, count, fn);
  if (!out) return kRefused;
  const double threshold = ReadReal(args.text(3)) / 1000000.0;
  if (!InRange(threshold, 0.0, 1.0)) return Refuse(fn, ErrorCode::kInvalidValue);

  spectral::VocoderState& state = spectral::SharedVocoderState();
  const std::lock_guard<std::mutex> turn(state.lock);
  // Where the fast gate's memory cannot be had, the reference, which needs
  // less, does the call; only when neither can have its memory is it refused.
  int64_t wrapped = 0;
  if (!spectral::SpectralGate(in.first, out.first, n, threshold, state.memories, wrapped) &&
      !spectral::GateReference(in.first, out.first, n, threshold, state.memories, wrapped))
    return Refuse(kNoFunction, ErrorCode::kWorkMemoryNotAllocated);
  SetOverflows(wrapped);
  result.format("%f", 0.0);
  return kAccepted;
}

}  // namespace ondul
