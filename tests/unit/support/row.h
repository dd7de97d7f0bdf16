// Where a function's row stands in the table, found by its body, and a call
// through that row as the interpreter's entry point makes it (the argument
// count checked, the FunctionNumber handed in). No test framework needed:
// the fuzz targets use it too.
#pragma once

#include "rexx/function_table.h"

namespace ondul::test {

inline unsigned IndexOfBody(Body body) {
  unsigned index = 0;
  while (index < kFunctionCount && FunctionAt(index).body != body) ++index;
  return index;
}

inline unsigned CallThroughRow(Body body, const Args& args, Result& result) {
  return Dispatch(IndexOfBody(body), args, result);
}

}  // namespace ondul::test
