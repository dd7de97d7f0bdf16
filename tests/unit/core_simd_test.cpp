// The dispatch of the SIMD layer: which form of a kernel each path takes,
// and that ONDUL_SIMD and ScopedPath choose the path (the runs of the suite
// under a forced path rely on it).
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "core/simd.h"

namespace ondul::simd {
namespace {

// Kernels that answer the doubles of the form taken (1: the plain one).
struct Lanes {
  template <class Isa>
  static int Run() {
    return Isa::kDoubles;
  }
};
struct LanesOnAvx512 : Lanes {
  static constexpr bool kAvx512 = true;
};
struct LanesNoBaseline : Lanes {
  static constexpr bool kBaseline = false;
};
int Plain() { return 1; }

TEST(SimdPaths, EachPathTakesTheFormItsKernelsChose) {
  const struct {
    Path path;
    int lanes, lanes_on_avx512, lanes_no_baseline;
  } cases[] = {
      {Path::kPlain, 1, 1, 1},
      {Path::kBaseline, 2, 2, 1},
      {Path::kAvx2, 4, 4, 4},
      {Path::kAvx512, 4, 8, 4},  // kernels that do not say so keep their AVX2 form
  };
  for (const auto& c : cases) {
    if (!Supported(c.path)) continue;
    const ScopedPath taken(c.path);
    SCOPED_TRACE(PathName(c.path));
    EXPECT_EQ(Active(), c.path);
    EXPECT_EQ(Pick<Lanes>(Plain)(), c.lanes);
    EXPECT_EQ(Pick<LanesOnAvx512>(Plain)(), c.lanes_on_avx512);
    EXPECT_EQ(Pick<LanesNoBaseline>(Plain)(), c.lanes_no_baseline);
  }
}

TEST(SimdPaths, APathTheProcessorLacksGivesTheBestBelowIt) {
  for (const Path path : kPaths) {
    const ScopedPath taken(path);
    SCOPED_TRACE(PathName(path));
    EXPECT_TRUE(Supported(Active()));
    EXPECT_LE(static_cast<int>(Active()), static_cast<int>(path));
  }
}

// Under a forced ONDUL_SIMD every kernel takes that path (or the best below
// it, where the processor lacks it): never a wider one.
TEST(SimdPaths, TheEnvironmentCapsThePath) {
  const char* forced = std::getenv("ONDUL_SIMD");
  if (forced == nullptr || *forced == '\0') GTEST_SKIP() << "ONDUL_SIMD is not set";
  for (const Path path : kPaths)
    if (std::strcmp(forced, PathName(path)) == 0) {
      EXPECT_LE(static_cast<int>(Active()), static_cast<int>(path));
      if (Supported(path)) {
        EXPECT_EQ(Active(), path);
      }
      return;
    }
  ADD_FAILURE() << "ONDUL_SIMD=" << forced << " names no path";
}

}  // namespace
}  // namespace ondul::simd
