// The host layer over the SAA REXX application interface (Regina's
// rexxsaa.h). It is the only code that includes the interpreter's header:
// the exported entry points turn the interpreter's records into Args and
// Result, and the services of rexx/host.h are answered here.
#define INCL_RXFUNC
#define INCL_RXSHV
#include <rexxsaa.h>

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "rexx/call.h"
#include "rexx/function_table.h"
#include "rexx/host.h"
#include "rexx/report.h"

#define ONDUL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum FunctionIndex {
#define ONDUL_INDEX(NAME, ...) kIndex##NAME,
  ONDUL_FUNCTION_TABLE(ONDUL_INDEX)
#undef ONDUL_INDEX
};

// Hands a written result to the interpreter: into its buffer when it fits,
// else into memory the interpreter allocates and owns.
void StoreResult(const ondul::Result& result, PRXSTRING out) {
  const std::size_t n = result.length();
  if (out->strptr == nullptr || out->strlength < n + 1) {
    char* buffer = static_cast<char*>(RexxAllocateMemory(n + 1));
    if (buffer == nullptr) {
      out->strlength = 0;
      return;
    }
    out->strptr = buffer;
  }
  std::memcpy(out->strptr, result.text(), n + 1);
  out->strlength = n;
}

// The interpreter may unload a library once its functions are deregistered,
// and WavDropFuncs deregisters itself while it runs. The package also owns
// the live tracs. Pin it in the process once it has been loaded, once for
// every interpreter thread that loads it (a static's initialisation runs
// once, and the others wait for it).
void PinLibrary() {
  [[maybe_unused]] static const bool pinned = [] {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&PinLibrary), &info) != 0 && info.dli_fname != nullptr)
      dlopen(info.dli_fname, RTLD_NOW | RTLD_NODELETE | RTLD_NOLOAD);
    return true;
  }();
}

// The interpreter is C: no exception may unwind into it. One that a call
// lets escape is answered here as the call's own refusal, through the
// family's error block, and the script goes on.
APIRET Call(unsigned index, ULONG argc, PRXSTRING argv, PRXSTRING result) noexcept {
  ondul::Arg kept[ondul::Args::kKept];
  for (ULONG i = 0; i < argc && i < ondul::Args::kKept; ++i) {
    kept[i].text = argv[i].strptr;
    kept[i].length = argv[i].strptr != nullptr ? argv[i].strlength : 0;
  }
  ondul::Args args(static_cast<unsigned>(argc), kept);
  ondul::Result out;
  unsigned rc;
  bool escaped = false;
  try {
    rc = ondul::Dispatch(index, args, out);
  } catch (...) {
    rc = ondul::AnswerEscapedException(index);
    escaped = true;
  }
  if (ondul::TakePrintedFlag()) std::fflush(stdout);
  if (!escaped && out.written()) StoreResult(out, result);
  return rc;
}

}  // namespace

#define ONDUL_ENTRY_POINT(NAME, ...)                                                            \
  ONDUL_EXPORT APIRET APIENTRY NAME(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) { \
    return Call(kIndex##NAME, argc, argv, result);                                              \
  }
ONDUL_FUNCTION_TABLE(ONDUL_ENTRY_POINT)
#undef ONDUL_ENTRY_POINT

namespace {

RexxFunctionHandler* const kEntryPoints[ondul::kFunctionCount] = {
#define ONDUL_ENTRY_ADDRESS(NAME, ...) &NAME,
    ONDUL_FUNCTION_TABLE(ONDUL_ENTRY_ADDRESS)
#undef ONDUL_ENTRY_ADDRESS
};

// A symbol that starts with a digit or a dot is a constant, not a variable.
// Regina does not say so itself: it answers "no such variable" to a fetch
// of 1A.0 or .A.0, and a set of 1A.0 creates it. Such names are answered
// here as the invalid names they are, without a request.
bool IsVariableName(const char* name, std::size_t length) {
  return length > 0 && !std::isdigit(static_cast<unsigned char>(name[0])) && name[0] != '.';
}

// Regina flags a fetched value as truncated as soon as it fills the buffer,
// so a value of exactly the capacity would be refused. The request gets one
// character more room; only a value longer than the capacity is truncated.
// The room is on the stack: a fetch asks for no memory of its own.
constexpr std::size_t kFetchRoom = 1024;

}  // namespace

namespace ondul::host {

void RegisterFunction(unsigned index) {
  PinLibrary();
  const FunctionFacts& entry = FunctionAt(index);
  // Registered by address, not by library name: the script may have loaded
  // the package under any name or path. A name already registered (the
  // loader itself) is passed over.
  RexxRegisterFunctionExe(entry.name, kEntryPoints[index]);
}

void DeregisterFunction(unsigned index) { RexxDeregisterFunction(FunctionAt(index).name); }

PoolAnswer FetchVariable(const char* name, std::size_t name_length, char* value,
                         std::size_t capacity) {
  PoolAnswer answer;
  if (!IsVariableName(name, name_length)) {
    answer.rc = answer.flags = kPoolBadName;
    return answer;
  }
  // No caller asks for more than the room holds (stem values take 256).
  if (capacity > kFetchRoom - 1) capacity = kFetchRoom - 1;
  char buffer[kFetchRoom];
  SHVBLOCK request{};
  request.shvnext = nullptr;
  request.shvname.strptr = const_cast<char*>(name);
  request.shvname.strlength = name_length;
  request.shvnamelen = name_length;
  request.shvvalue.strptr = buffer;
  request.shvvalue.strlength = capacity + 1;
  request.shvvaluelen = capacity + 1;
  request.shvcode = RXSHV_FETCH;
  request.shvret = 0;
  answer.rc = RexxVariablePool(&request);
  answer.flags = request.shvret;
  std::size_t length = request.shvvalue.strlength;
  if (length <= capacity) {
    answer.flags &= ~static_cast<unsigned>(RXSHV_TRUNC);
    answer.rc &= ~static_cast<unsigned>(RXSHV_TRUNC);
  } else {
    answer.flags |= RXSHV_TRUNC;
    length = capacity;
  }
  std::memcpy(value, buffer, length);
  answer.length = length;
  return answer;
}

PoolAnswer SetVariable(const char* name, std::size_t name_length, const char* value,
                       std::size_t value_length) {
  PoolAnswer answer;
  if (!IsVariableName(name, name_length)) {
    answer.rc = answer.flags = kPoolBadName;
    return answer;
  }
  SHVBLOCK request{};
  request.shvnext = nullptr;
  request.shvname.strptr = const_cast<char*>(name);
  request.shvname.strlength = name_length;
  request.shvnamelen = name_length;
  request.shvvalue.strptr = const_cast<char*>(value);
  request.shvvalue.strlength = value_length;
  request.shvvaluelen = value_length;
  request.shvcode = RXSHV_SET;
  request.shvret = 0;
  answer.rc = RexxVariablePool(&request);
  answer.flags = request.shvret;
  // A new variable is a successful set.
  answer.rc &= ~static_cast<unsigned>(RXSHV_NEWV);
  answer.flags &= ~static_cast<unsigned>(RXSHV_NEWV);
  return answer;
}

}  // namespace ondul::host
