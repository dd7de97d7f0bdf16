// WavLoadFuncs and WavDropFuncs: the family made known to the interpreter.
#include <cstdio>

#include "rexx/function_table.h"
#include "rexx/functions.h"
#include "rexx/host.h"
#include "rexx/report.h"

namespace ondul::fn {

unsigned WavLoadFuncs(const Args& args, Result& result) {
  result.set_empty();
  if (args.count() != 0) return Refuse(1, 1);
  std::fputs("Ondul. 6 Marzo 2000.        [beta 0.09]\n"
             "       Documentation: docs/functions.md in the Ondul package\n"
             "       Contact: see README.md in the Ondul package\n",
             stdout);
  // Needs no test for functions left out of the build: RegisterFunction skips entries whose impl
  // is null.
  for (unsigned i = 0; i < kFunctionCount; ++i) host::RegisterFunction(i);
  return kAccepted;
}

unsigned WavDropFuncs(const Args& args, Result& result) {
  result.set_empty();
  if (args.count() != 0) return 1;
  // The loop also deregisters WavDropFuncs while it is running. The pin taken by RegisterFunction
  // keeps the library in the process, so the code after the loop can still execute.
  for (unsigned i = 0; i < kFunctionCount; ++i) host::DeregisterFunction(i);
  std::fputs("Ondul.  drop!\n", stdout);
  return kAccepted;
}

}  // namespace ondul::fn
