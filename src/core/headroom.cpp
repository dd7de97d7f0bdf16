#include "core/headroom.h"

#include <sys/mman.h>

#include <atomic>
#include <limits>

namespace ondul {
namespace {

std::atomic<std::size_t> claimed{0};

constexpr std::size_t kMallocLeastMapping = std::size_t{1} << 20;

// Whether bytes of address space can be had now: mapped and unmapped again,
// no page touched.
bool CanMap(std::size_t bytes) {
  void* range = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) return false;
  munmap(range, bytes);
  return true;
}

}  // namespace

Headroom::Headroom(std::size_t bytes) noexcept : bytes_(bytes) {
  if (bytes == 0) {
    granted_ = true;
    return;
  }
  // Claimed first, so that a check made meanwhile on another thread
  // counts this one.
  const std::size_t others = claimed.fetch_add(bytes, std::memory_order_relaxed);
  granted_ = others <= std::numeric_limits<std::size_t>::max() - bytes && CanMap(others + bytes);
  if (!granted_) claimed.fetch_sub(bytes, std::memory_order_relaxed);
}

Headroom::~Headroom() { reset(); }

void Headroom::reset() noexcept {
  if (granted_ && bytes_ > 0) claimed.fetch_sub(bytes_, std::memory_order_relaxed);
  granted_ = false;
  bytes_ = 0;
}

bool RoomBesideClaims(std::size_t bytes) noexcept {
  const std::size_t held = claimed.load(std::memory_order_relaxed);
  if (held == 0 || bytes == 0) return true;
  return held <= std::numeric_limits<std::size_t>::max() - bytes && CanMap(held + bytes);
}

std::size_t Headroom::Claimed() noexcept { return claimed.load(std::memory_order_relaxed); }

std::size_t HeadroomFor(std::size_t need_bytes) noexcept {
  if (need_bytes == 0) return 0;
  if (need_bytes > (std::numeric_limits<std::size_t>::max() - kMallocLeastMapping) / 2)
    return std::numeric_limits<std::size_t>::max();
  return 2 * need_bytes + kMallocLeastMapping;
}

}  // namespace ondul
