/*
 * Edits the caller's samples directly through the span; an empty run changes nothing.
 */
#include "edit/mute_revert.h"

#include <algorithm>

namespace ondul::edit {

void MuteSamples(std::span<int16_t> run) { std::fill(run.begin(), run.end(), int16_t{0}); }

void ReverseSamples(std::span<int16_t> run) { std::reverse(run.begin(), run.end()); }

}  // namespace ondul::edit
