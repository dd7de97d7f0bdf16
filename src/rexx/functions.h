// The bodies of the exported functions, one per row of the function table,
// each a thin frame over the work of its subsystem. The dispatcher has
// checked the argument count before a body runs.
//
// Each body is a static member of fn, declared here from its row and
// nowhere else, and the table takes every member's address. So a body
// defined under another name (fn::WavSumm) or with another signature does
// not compile; a row whose body is missing, or whose body was written as a
// free function beside fn, fails to link (the library's too: fn is hidden,
// and a hidden symbol must be defined within the shared object).
#pragma once

#include "rexx/call.h"
#include "rexx/function_table.h"

namespace ondul {

struct __attribute__((visibility("hidden"))) fn {
#define ONDUL_DECLARE(NAME, ...) \
  static unsigned NAME(const Args& args, Result& result, unsigned function_number);
  ONDUL_FUNCTION_TABLE(ONDUL_DECLARE)
#undef ONDUL_DECLARE
};

}  // namespace ondul
