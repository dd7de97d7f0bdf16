// CheckTrac: the one way a SamplePointer and a count become memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "trac/sample_space.h"

namespace ondul {

// A run of samples that CheckTrac accepted: its first sample and the number
// of samples from there to the end of the trac's block (slack included).
// Empty (first == nullptr) when the check failed. A run holds a lease on its
// trac: a drop from another thread while it lives leaves the samples in
// place until the run, and the call it belongs to, have ended. Move-only.
struct Run {
  int16_t* first = nullptr;
  uint32_t room = 0;
  trac::Lease lease;
  explicit operator bool() const { return first != nullptr; }
  // The n samples from the first on, for a run CheckTrac accepted for n.
  std::span<int16_t> samples(int32_t n) const { return {first, static_cast<std::size_t>(n)}; }
};

// Checks the first and the last sample of a run of count samples at p (for a
// count below 1, the first sample only). ErrorCode 5 when the first sample is
// in no trac, 6 when the last is not in the same trac as the first; both are
// reported with function_number. The trac's memory between the two ends is
// known to be one block, so the whole run may be used.
Run CheckTrac(int32_t p, int32_t count, unsigned function_number);

}  // namespace ondul
