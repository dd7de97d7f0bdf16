// In-place edits of a run: silence and reversal.
#pragma once

#include <cstdint>
#include <span>

namespace ondul::edit {

// Every sample of the run set to 0.
void MuteSamples(std::span<int16_t> run);

// The run in reverse order: n / 2 exchanges from both ends inward, a middle
// sample of an odd run staying in place.
void ReverseSamples(std::span<int16_t> run);

}  // namespace ondul::edit
