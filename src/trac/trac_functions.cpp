// WavAllocTrac and WavDropTrac.
#include <cstdio>

#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"
#include "trac/check_trac.h"
#include "trac/parse_count.h"
#include "trac/sample_space.h"

namespace ondul::fn {

unsigned WavAllocTrac(const Args& args, Result& result) {
  constexpr unsigned kFn = 3;
  if (args.count() != 1) return Refuse(kFn, 1);
  int32_t n = 0;
  if (!ParseCount(args.text(0), &n)) return Refuse(kFn, 8);
  int32_t pointer = 0;
  // Even n = 2147483647 plus the 16384 slack samples fits in 32 unsigned bits, so the total that
  // Allocate forms cannot wrap.
  if (int rc = trac::Allocate(static_cast<uint32_t>(n), &pointer); rc != 0) {
    ReportError(kFn, 105);
    std::printf("       rc:%d\n", rc);
    return kRefused;
  }
  result.format("%d", pointer);
  return kAccepted;
}

unsigned WavDropTrac(const Args& args, Result& result) {
  constexpr unsigned kFn = 4;
  if (args.count() != 1) return Refuse(kFn, 1);
  int32_t p = 0;
  if (!ReadPointerArg(args, 0, kFn, &p)) return kRefused;
  if (!CheckTrac(p, 2, kFn)) return kRefused;
  // Release matches only a trac's first sample, so a pointer that passed the check above but lies
  // 10 samples into a trac still fails here, with rc 487 and nothing freed.
  if (int rc = trac::Release(p); rc != 0) {
    ReportError(kFn, 106);
    std::printf("%d\n", rc);
    return kRefused;
  }
  result.format("%d", p);
  return kAccepted;
}

}  // namespace ondul::fn
