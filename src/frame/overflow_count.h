// What WavOverflows answers: how many samples the last call on this thread
// that stored samples stored wrapped around or clipped.
//
// Each body that stores samples hands its kernel's count here once the
// kernel has run, 0 included; a call that stores nothing, or is refused
// before its kernel runs, leaves the count as it was. The count belongs to
// the calling thread (each interpreter thread has its own), so kernels that
// run parts on threads of their own add their parts' counts up and the
// body sets the total.
#pragma once

#include <cstdint>

namespace ondul {

void SetOverflows(int64_t count);
int64_t LastOverflows();

}  // namespace ondul
