/*
 * Reads and checks the leading arguments for the functions, reporting an error before giving
 * false.
 */
#include "rexx/frame.h"

#include "rexx/readers.h"
#include "rexx/report.h"

namespace ondul {

bool ReadPointerAndLength(const Args& args, unsigned function_number, int32_t* pointer,
                          int32_t* n) {
  // A refused pointer ends the chain, so the length is not read and n keeps its value.
  return ReadPointerArg(args, 0, function_number, pointer) &&
         ReadLengthArg(args, 1, function_number, 8, n);
}

bool ReadRealArg(const Args& args, unsigned index, unsigned function_number, double lo, double hi,
                 unsigned code, double* out) {
  *out = ReadReal(args.text(index));
  if (InRange(*out, lo, hi)) return true;
  ReportError(function_number, code);
  return false;
}

}  // namespace ondul
