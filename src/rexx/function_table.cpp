/*
 * Expands the shared function list into one array, so the order of that list fixes the index by
 * which FunctionAt and Dispatch find a function.
 */
#include "rexx/function_table.h"

#include "rexx/functions.h"

namespace ondul {
namespace {

#define ONDUL_ENTRY(NAME) FunctionEntry{#NAME, &fn::NAME},
const FunctionEntry kTable[kFunctionCount] = {ONDUL_FUNCTIONS(ONDUL_ENTRY)};
#undef ONDUL_ENTRY

}  // namespace

// The index must be below kFunctionCount; unlike Dispatch, this lookup does not test it.
const FunctionEntry& FunctionAt(unsigned index) { return kTable[index]; }

unsigned Dispatch(unsigned index, const Args& args, Result& result) {
  // The range test comes first, since it guards the array access in the second one.
  if (index >= kFunctionCount || kTable[index].impl == nullptr) return kRefused;
  return kTable[index].impl(args, result);
}

}  // namespace ondul
