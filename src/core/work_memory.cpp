/*
 * Bytes are counted before malloc or calloc is asked for them, so a request over the limit never
 * reaches the allocator. Allocations here and mappings counted by callers share one atomic total,
 * so each successful count in needs a count out of the same size.
 */
#include "core/work_memory.h"

#include "core/headroom.h"

#include <atomic>
#include <cstdlib>

namespace ondul {
namespace {

std::size_t LimitFromEnvironment() {
  const char* text = std::getenv("ONDUL_TEST_MEMORY_LIMIT");
  if (text == nullptr || *text == '\0') return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

std::atomic<std::size_t>& Limit() {
  static std::atomic<std::size_t> limit{LimitFromEnvironment()};
  return limit;
}

std::atomic<std::size_t> live_bytes{0};

// malloc(0) may answer null; a block of no bytes is still a block.
std::size_t AtLeastOne(std::size_t bytes) { return bytes == 0 ? 1 : bytes; }

}  // namespace

// Counts the block in, unless that would pass the limit or take the room
// claimed for a library's call.
bool CountIn(std::size_t bytes) noexcept {
  if (!RoomBesideClaims(bytes)) return false;
  const std::size_t limit = Limit().load(std::memory_order_relaxed);
  std::size_t live = live_bytes.load(std::memory_order_relaxed);
  // A failed exchange reloads live, so the limit is tested again against the new total.
  do {
    // Testing bytes first keeps limit - bytes from wrapping below zero. With a limit of 100 and 80
    // live, 20 more pass and 21 are refused.
    if (bytes > limit || live > limit - bytes) return false;
  } while (!live_bytes.compare_exchange_weak(live, live + bytes, std::memory_order_relaxed));
  return true;
}

void CountOut(std::size_t bytes) noexcept {
  live_bytes.fetch_sub(bytes, std::memory_order_relaxed);
}

void* TryAllocate(std::size_t bytes) noexcept {
  if (!CountIn(bytes)) return nullptr;
  void* block = std::malloc(AtLeastOne(bytes));
  if (block == nullptr) CountOut(bytes);
  return block;
}

void* TryAllocateZeroed(std::size_t bytes) noexcept {
  if (!CountIn(bytes)) return nullptr;
  void* block = std::calloc(AtLeastOne(bytes), 1);
  if (block == nullptr) CountOut(bytes);
  return block;
}

void Deallocate(void* block, std::size_t bytes) noexcept {
  // A refused WorkArray passes null with its size still set; those bytes are not in the total and
  // must not be subtracted.
  if (block == nullptr) return;
  std::free(block);
  CountOut(bytes);
}

void SetMemoryLimit(std::size_t bytes) noexcept { Limit().store(bytes); }
std::size_t MemoryLimit() noexcept { return Limit().load(); }
std::size_t LiveBytes() noexcept { return live_bytes.load(); }

}  // namespace ondul
