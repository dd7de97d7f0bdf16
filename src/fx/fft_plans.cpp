#include "fx/fft_plans.h"

#include <fftw3.h>

#include <bit>
#include <mutex>

#include "core/headroom.h"

namespace ondul::fx {
namespace {

// FFTW's planner is not safe to call from two threads at once; executing
// distinct plans, or one plan on distinct arrays, is.
std::mutex planner_mutex;
// Indexed by log2 of the size.
RealPlans plans[64];

// Measured peak of the first r2c and c2r plans of size m made with
// FFTW_ESTIMATE: from 404 KiB at 512 to 1956 KiB at 65536.
constexpr std::size_t kPlannerBase = std::size_t{512} << 10;
constexpr std::size_t kPlannerPerPoint = 48;

}  // namespace

std::size_t PlannerNeed(std::size_t m) noexcept { return kPlannerBase + kPlannerPerPoint * m; }

const RealPlans* PlansOfSize(std::size_t m, double* buffer, void* spectrum) {
  if (!std::has_single_bit(m) || m > (std::size_t{1} << 30)) return nullptr;
  std::lock_guard lock(planner_mutex);
  RealPlans& kept = plans[std::countr_zero(m)];
  if (kept.forward != nullptr && kept.inverse != nullptr) return &kept;
  const Headroom room(HeadroomFor(PlannerNeed(m)));
  if (!room) return nullptr;
  const int n = static_cast<int>(m);
  auto* complex = static_cast<fftw_complex*>(spectrum);
  if (kept.forward == nullptr)
    kept.forward = fftw_plan_dft_r2c_1d(n, buffer, complex, FFTW_ESTIMATE);
  if (kept.inverse == nullptr)
    kept.inverse = fftw_plan_dft_c2r_1d(n, complex, buffer, FFTW_ESTIMATE);
  return kept.forward != nullptr && kept.inverse != nullptr ? &kept : nullptr;
}

}  // namespace ondul::fx
