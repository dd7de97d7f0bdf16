/*
 * Leases the trac that holds p, then measures count against the room left there.
 */
#include "frame/check_trac.h"

#include "rexx/report.h"

namespace ondul {

Run CheckTrac(int32_t p, int32_t count, unsigned function_number) {
  Run run;
  trac::Location first;
  if (!trac::Acquire(p, &first, &run.lease)) {
    ReportError(function_number, ErrorCode::kBadTrac);
    return {};
  }
  // Testing count > 1 first keeps a negative count from being cast to a huge one.
  if (count > 1 && static_cast<uint32_t>(count) > first.room) {
    ReportError(function_number, ErrorCode::kInsufficientTracSize);
    return {};
  }
  run.first = first.sample;
  run.room = first.room;
  return run;
}

}  // namespace ondul
