// WavGraphEQ without the memory its work needs: refused with ErrorCode 107,
// the trac untouched, nothing thrown, the process still running. The call
// runs in a child process whose address space is capped just above what it
// already uses.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rexx/functions.h"
#include "support/test_host.h"
#include "trac/sample_space.h"

namespace ondul {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // its shadow memory cannot live under a cap
#else
constexpr bool kSanitized = false;
#endif

// The size of the address space in use, in bytes.
rlim_t AddressSpace() {
  unsigned long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<rlim_t>(pages) * 4096;
}

// In the child: 256 bands over a run long enough for the FFT path, whose
// buffers (megabytes) cannot be had under the cap. Reports on standard
// error what the call printed, and exits with its return code, or 1 when
// the trac changed.
[[noreturn]] void CallWithoutMemory() {
  int32_t pointer = 0;
  const uint32_t n = 300000;
  if (trac::Allocate(n, &pointer) != 0) std::_Exit(2);
  trac::Location at;
  if (!trac::Locate(pointer, &at)) std::_Exit(2);
  for (uint32_t i = 0; i < n; ++i) at.sample[i] = static_cast<int16_t>(i * 7919);
  auto& stem = test::Host().variables;
  stem.clear();
  stem.emplace("G.0", "256");
  for (int k = 1; k <= 256; ++k) stem.emplace("G." + std::to_string(k), "1");
  const std::string p = std::to_string(pointer), length = std::to_string(n);
  const Arg texts[] = {{p.c_str(), p.size()}, {length.c_str(), length.size()}, {"g", 1}};
  Result result;
  std::fflush(stdout);
  const rlimit cap{AddressSpace() + (1u << 20), RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(3);
  // What the call prints goes where the death test reads it.
  if (std::freopen("/dev/stderr", "w", stdout) == nullptr) std::_Exit(3);
  const unsigned code = fn::WavGraphEQ(Args(3, texts), result);
  std::fflush(stdout);
  for (uint32_t i = 0; i < n; ++i)
    if (at.sample[i] != static_cast<int16_t>(i * 7919)) std::_Exit(1);
  std::_Exit(result.written() ? 4 : static_cast<int>(code));
}

TEST(GraphEqMemory, NoMemoryIsRefusedWith107AndTheTracUntouched) {
  if (kSanitized) GTEST_SKIP() << "not under AddressSanitizer";
  EXPECT_EXIT(CallWithoutMemory(), testing::ExitedWithCode(40),
              "Ondul: function Wav\n\\*\\*\\* name of function not available \\*\\*\\*\\.\n"
              "       error in allocmem:\n");
}

}  // namespace
}  // namespace ondul
