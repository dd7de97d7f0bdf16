#include "core/simd.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace ondul::simd {
namespace {

constexpr int kNoneForced = -1;

Path Best() {
#if defined(ONDUL_SIMD_AVX2)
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
