// WavCopyTrac: copy, mix and envelopes.
#include <optional>

#include "edit/copy_samples.h"
#include "edit/next_random.h"
#include "frame/frame.h"
#include "frame/check_trac.h"

namespace ondul {
namespace {

// An argument that matches no keyword leaves the default in force.
edit::Envelope ReadEnvelope(const char* text) {
  if (MatchesKeyword(text, "COST")) return edit::Envelope::kCost;
  if (MatchesKeyword(text, "LIN")) return edit::Envelope::kLin;
  if (MatchesKeyword(text, "LOG")) return edit::Envelope::kLog;
  return edit::Envelope::kCost;
}

edit::CopyType ReadCopyType(const char* text) {
  if (MatchesKeyword(text, "MIX")) return edit::CopyType::kMix;
  if (MatchesKeyword(text, "NOMIX")) return edit::CopyType::kNoMix;
  if (MatchesKeyword(text, "INV_MIX")) return edit::CopyType::kInvMix;
  if (MatchesKeyword(text, "INV_NOMIX")) return edit::CopyType::kInvNoMix;
  return edit::CopyType::kNoMix;
}

// Off when the argument begins with "D", on for anything else, the empty
// text included. Off when the argument is absent or left out: a fade then
// takes no draws from the shared generator and is the same on every call.
bool ReadRandomSwitch(const Args& args, unsigned index) {
  return args.given(index) && args.text(index)[0] != 'D';
}

}  // namespace

unsigned fn::WavCopyTrac(const Args& args, Result& result, unsigned fn) {
  int32_t source = 0;
  int32_t destination = 0;
  if (!ReadPointerArg(args, 0, fn, &source)) return kRefused;
  if (!ReadPointerArg(args, 1, fn, &destination)) return kRefused;
  // A length of 0 copies nothing; a negative one is no run at all.
  const int32_t n = ReadWhole(args.text(2));
  if (n < 0) return Refuse(fn, ErrorCode::kInvalidSampleCount);
  edit::CopySettings settings;
  if (args.given(3) && !ReadRealArg(args, 3, fn, kGainNine, &settings.initial)) return kRefused;
  if (args.given(4) && !ReadRealArg(args, 4, fn, kGainNine, &settings.final)) return kRefused;
  settings.envelope = ReadEnvelope(args.text(5));
  settings.type = ReadCopyType(args.text(6));
  const bool random = ReadRandomSwitch(args, 7);
  const Run from = CheckTrac(source, n, fn);
  if (!from) return kRefused;
  const Run to = CheckTrac(destination, n, fn);
  if (!to) return kRefused;
  std::optional<edit::SharedRandomLease> lease;
  if (random) settings.random = &lease.emplace().random();
  SetOverflows(edit::CopySamples(from.first, to.first, n, settings));
  return AnswerZero(result);
}

}  // namespace ondul
