#include "rexx/function_table.h"

#include "rexx/functions.h"
#include "trac/sample_space.h"

namespace ondul {
namespace {

#define ONDUL_ENTRY(NAME) FunctionEntry{#NAME, &fn::NAME},
const FunctionEntry kTable[kFunctionCount] = {ONDUL_FUNCTIONS(ONDUL_ENTRY)};
#undef ONDUL_ENTRY

}  // namespace

const FunctionEntry& FunctionAt(unsigned index) { return kTable[index]; }

unsigned Dispatch(unsigned index, const Args& args, Result& result) {
  if (index >= kFunctionCount || kTable[index].impl == nullptr) return kRefused;
  // Every trac the call checks stays alive until it returns.
  trac::CallLeases leases;
  return kTable[index].impl(args, result);
}

}  // namespace ondul
