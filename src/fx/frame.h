// Small pieces shared by the frames of the filters and effects.
#pragma once

#include <cstdint>
#include <span>

#include "trac/check_trac.h"

namespace ondul::fx {

// The n samples of a run that CheckTrac accepted for n.
inline std::span<int16_t> Samples(const Run& run, int32_t n) {
  return {run.first, static_cast<std::size_t>(n)};
}

}  // namespace ondul::fx
