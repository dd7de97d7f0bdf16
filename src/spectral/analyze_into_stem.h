// The spectrum of a checked block written into a REXX stem, with the
// reports and answers of WavAnalyze.
#pragma once

#include <cstdint>
#include <span>

#include "rexx/call.h"
#include "rexx/stem.h"
#include "spectral/band_layouts.h"

namespace ondul::spectral {

// The highest element index any layout writes (32768 bins): the stem name
// must leave room for its digits.
inline constexpr int32_t kLargestElementIndex = 32768;

// Analyses block in layout into the stem of cursor, each element set as it
// is complete and element 0 last, and answers "0.000000". Refusals:
// a transform table that cannot be had prints its line and ErrorCode 107;
// work arrays that cannot be had, ErrorCode 107; an element the pool
// refuses, the report of WriteStemElement and the answer "100" (elements
// already set stay, element 0 is not set). Every work block is given back
// before returning.
unsigned AnalyzeIntoStem(std::span<const int16_t> block, const BandLayout& layout,
                         StemCursor* cursor, unsigned function_number, Result& result);

}  // namespace ondul::spectral
