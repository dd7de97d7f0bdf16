// WavLoadFuncs and WavDropFuncs: the family made known to the interpreter.
#include <cstdio>

#include "rexx/functions.h"
#include "rexx/host.h"
#include "rexx/report.h"

namespace ondul {

// Each index from 0 to kFunctionCount - 1 is registered, the same range WavDropFuncs walks, so the
// two calls cover the same entries and must keep doing so.
unsigned fn::WavLoadFuncs(const Args&, Result& result, unsigned) {
  result.set_empty();
  std::fputs(
      "Ondul. 6 Marzo 2000.        [beta 0.09]\n"
      "       Documentation: docs/functions.md in the Ondul package\n"
      "       Contact: see README.md in the Ondul package\n",
      stdout);
  // The banner bypasses ReportError, which would set the flag itself, so it is set by hand here.
  NotePrinted();
  for (unsigned i = 0; i < kFunctionCount; ++i) host::RegisterFunction(i);
  return kAccepted;
}

unsigned fn::WavDropFuncs(const Args&, Result& result, unsigned) {
  result.set_empty();
  for (unsigned i = 0; i < kFunctionCount; ++i) host::DeregisterFunction(i);
  std::fputs("Ondul.  drop!\n", stdout);
  NotePrinted();
  return kAccepted;
}

}  // namespace ondul
