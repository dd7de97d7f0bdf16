// Small pieces shared by the frames of the filters and effects.
#pragma once

#include <cstdint>
#include <span>

#include "rexx/call.h"
#include "trac/check_trac.h"

namespace ondul::fx {

// The n samples of a run that CheckTrac accepted for n.
inline std::span<int16_t> Samples(const Run& run, int32_t n) {
  return {run.first, static_cast<std::size_t>(n)};
}

// The answer of every processing function: "0", formatted with "%i".
inline unsigned AnswerZero(Result& result) {
  result.format("%i", 0);
  return kAccepted;
}

}  // namespace ondul::fx
