// WavAllocTrac and WavDropTrac.
#include <cstdio>

#include "frame/frame.h"
#include "frame/check_trac.h"
#include "rexx/readers.h"
#include "trac/sample_space.h"

namespace ondul {

unsigned fn::WavAllocTrac(const Args& args, Result& result, unsigned fn) {
  int32_t n = 0;
  if (!ParseCount(args.text(0), &n)) return Refuse(fn, ErrorCode::kInvalidSampleCount);
  int32_t pointer = 0;
  if (int rc = trac::Allocate(static_cast<uint32_t>(n), &pointer); rc != 0) {
    ReportError(fn, ErrorCode::kTracNotAllocated);
    // The return code goes to standard output only; result is not written on this path.
    std::printf("       rc:%d\n", rc);
    return kRefused;
  }
  result.format("%d", pointer);
  return kAccepted;
}

unsigned fn::WavDropTrac(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0;
  if (!ReadPointerArg(args, 0, fn, &p)) return kRefused;
  // A count of 2 demands room for two samples from p, so a pointer to the last sample of a block
  // is refused. The run is a temporary, so its lease has ended before Release is called.
  if (!CheckTrac(p, 2, fn)) return kRefused;
  if (int rc = trac::Release(p); rc != 0) {
    ReportError(fn, ErrorCode::kTracNotReleased);
    std::printf("%d\n", rc);
    return kRefused;
  }
  result.format("%d", p);
  return kAccepted;
}

}  // namespace ondul
