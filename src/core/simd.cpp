#include "core/simd.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(ONDUL_SIMD_AVX2)
#include <cpuid.h>
#endif

namespace ondul::simd {
namespace {

constexpr int kNoneForced = -1;

#if defined(ONDUL_SIMD_AVX2)
// Whether the operating system saves the AVX-512 state on a switch of
// threads (XCR0: the SSE and AVX halves, the mask registers, the upper
// halves of zmm0-15 and zmm16-31), as the processor's flags alone do not
// say. GCC's checks of "avx2" read the same register for the AVX state.
bool SystemKeepsZmm() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0) return false;
  uint32_t low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr uint32_t kZmmState = 0xE6;
  return (low & kZmmState) == kZmmState;
}
#endif

Path Best() {
#if defined(ONDUL_SIMD_AVX2)
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") && SystemKeepsZmm())
    return Path::kAvx512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Path::kAvx2;
#endif
  return Path::kBaseline;
}

// The best path at or below the one asked for.
Path Cap(Path asked) {
  const Path best = Best();
  return static_cast<int>(asked) < static_cast<int>(best) ? asked : best;
}

Path FromEnvironment() {
  const char* text = std::getenv("ONDUL_SIMD");
  if (text != nullptr)
    for (const Path path : kPaths)
      if (std::strcmp(text, PathName(path)) == 0) return Cap(path);
  return Best();
}

std::atomic<int>& Forced() {
  static std::atomic<int> forced{kNoneForced};
  return forced;
}

}  // namespace

const char* PathName(Path path) {
  switch (path) {
    case Path::kPlain: return "plain";
#if defined(__x86_64__)
    case Path::kBaseline: return "sse2";
#elif defined(__aarch64__)
    case Path::kBaseline: return "neon";
#else
    case Path::kBaseline: return "vector";
#endif
    case Path::kAvx2: return "avx2";
    case Path::kAvx512: return "avx512";
  }
  return "plain";
}

bool Supported(Path path) { return Cap(path) == path; }

Path Active() {
  static const Path chosen = FromEnvironment();
  const int forced = Forced().load(std::memory_order_relaxed);
  return forced == kNoneForced ? chosen : static_cast<Path>(forced);
}

ScopedPath::ScopedPath(Path path)
    : previous_(Forced().exchange(static_cast<int>(Cap(path)), std::memory_order_relaxed)) {}

ScopedPath::~ScopedPath() { Forced().store(previous_, std::memory_order_relaxed); }

}  // namespace ondul::simd
