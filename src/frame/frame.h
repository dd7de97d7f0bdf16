// What the body of an exported function works with: its declaration, the
// argument readers, error reports, the run check of its tracs, the count of
// samples stored wrapped (WavOverflows) and the common answers.
#pragma once

#include "frame/check_trac.h"
#include "frame/overflow_count.h"
#include "rexx/call.h"
#include "rexx/functions.h"
#include "rexx/readers.h"
#include "rexx/report.h"

namespace ondul {

// The answer of every editing and processing function: "0", with "%i".
inline unsigned AnswerZero(Result& result) {
  result.format("%i", 0);
  return kAccepted;
}

}  // namespace ondul
