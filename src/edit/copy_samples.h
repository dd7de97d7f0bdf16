// Copy and mix of a run of samples, with an optional gain envelope.
#pragma once

#include <cstdint>

#include "edit/next_random.h"

namespace ondul::edit {

enum class Envelope { kCost, kLin, kLog };
enum class CopyType { kNoMix, kMix, kInvMix, kInvNoMix };

struct CopySettings {
  double initial = 1.0;  // gain of the first sample
  double final = 1.0;    // gain that the envelope moves towards (never reached)
  Envelope envelope = Envelope::kCost;
  CopyType type = CopyType::kNoMix;
  // Source of the random term of LIN and LOG transfers; null for none.
  Random* random = nullptr;
};

// Transfers n samples from source to destination, strictly in ascending
// order, each destination sample written before the next source sample is
// read: a destination that starts inside the source run at a higher address
// repeats the run with the period of the offset. A gain of exactly 1 at both
// ends is an exact copy or 16-bit sum (COST), whatever the envelope.
// The LIN and LOG transfers between separate runs, without the random term,
// are vectorised on the active SIMD path, with the same results as
// CopySamplesPlain, which works one sample at a time everywhere.
// Both answer how many samples were stored wrapped: a sum or difference
// outside the 16-bit range (MIX, INV_MIX; INV_NOMIX of -32768), a product
// truncated to a value outside it, or outside 32 bits, or NaN (which
// stores 0). A NOMIX copy at gain 1 never wraps.
int64_t CopySamples(const int16_t* source, int16_t* destination, int32_t n,
                    const CopySettings& settings);
int64_t CopySamplesPlain(const int16_t* source, int16_t* destination, int32_t n,
                         const CopySettings& settings);

}  // namespace ondul::edit
