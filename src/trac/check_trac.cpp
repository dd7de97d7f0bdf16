/*
 * Resolves a pointer to a Run, or reports why it cannot.
 */
#include "trac/check_trac.h"

#include "rexx/report.h"
#include "trac/sample_space.h"

namespace ondul {

Run CheckTrac(int32_t p, int32_t count, unsigned function_number) {
  trac::Location first;
  if (!trac::Locate(p, &first)) {
    ReportError(function_number, ErrorCode::kBadTrac);
    return {};
  }
  // A negative count must not reach the cast, where -1 would become 4294967295; one sample fits
  // wherever Locate succeeds.
  if (count > 1 && static_cast<uint32_t>(count) > first.room) {
    ReportError(function_number, ErrorCode::kInsufficientTracSize);
    return {};
  }
  return Run{first.sample, first.room};
}

}  // namespace ondul
