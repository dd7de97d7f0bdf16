// Runs a test body once on each SIMD path this processor has, the path
// named in every failure.
#pragma once

#include <gtest/gtest.h>

#include "core/simd.h"

namespace ondul::test {

template <class Body>
void OnEveryPath(Body body) {
  for (const simd::Path path : simd::kPaths) {
    if (!simd::Supported(path)) continue;
    const simd::ScopedPath taken(path);
    SCOPED_TRACE(simd::PathName(path));
    body(path);
  }
}

}  // namespace ondul::test
