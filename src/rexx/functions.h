// The bodies of the exported functions, one per row of the function table,
// each a thin frame over the work of its subsystem. The dispatcher has
// checked the argument count before a body runs.
//
// They are declared weak: a function whose body is not part of the build
// resolves to null, and the function table leaves its name unregistered
// instead of pointing the interpreter at nothing.
#pragma once

#include "rexx/call.h"
#include "rexx/function_table.h"

namespace ondul::fn {
// The two-argument form is the frame of an earlier release, which checked
// its own argument count and knew its own number. It is deleted so that a
// body still written to it fails to build, instead of being passed over as
// another overload and leaving its row unregistered.
#define ONDUL_DECLARE(NAME, ...)                                                                   \
  __attribute__((weak)) unsigned NAME(const Args& args, Result& result, unsigned function_number); \
  unsigned NAME(const Args& args, Result& result) = delete;
ONDUL_FUNCTION_TABLE(ONDUL_DECLARE)
#undef ONDUL_DECLARE
}  // namespace ondul::fn
