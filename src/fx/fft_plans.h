// FFTW's plans of the equaliser's real transforms: for each size one
// forward (real to complex) and one inverse, made on first use and kept for
// the life of the process.
//
// Executing such a plan on new arrays asks FFTW for no memory (measured,
// docs/memory.md); making one does, and FFTW aborts the process when an
// allocation is refused. So only the first call of each size plans, and it
// first makes sure of the room that FFTW's planner needs (core/headroom.h).
#pragma once

#include <cstddef>

namespace ondul::fx {

struct RealPlans {
  void* forward = nullptr;  // fftw_plan, r2c of size m
  void* inverse = nullptr;  // fftw_plan, c2r of size m
};

// The plans of size m, a power of two, made now if they are not yet: on
// buffer (m doubles) and spectrum (m / 2 + 1 complex values), both aligned
// to 64 bytes, and they run on any other arrays so aligned (FFTW's
// new-array execute). Null when the room for the planner cannot be had or
// FFTW makes no plan. Safe to call from any thread; the plans are never
// destroyed.
const RealPlans* PlansOfSize(std::size_t m, double* buffer, void* spectrum);

// The most address space that FFTW's planner was measured to take for the
// first plans of size m in a process (docs/memory.md).
std::size_t PlannerNeed(std::size_t m) noexcept;

}  // namespace ondul::fx
