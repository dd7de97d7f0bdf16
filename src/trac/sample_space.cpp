#include "trac/sample_space.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "trac/space_map.h"
#include "trac/trac_block.h"
#include "core/work_memory.h"

namespace ondul::trac {
namespace {

// Ranges are laid out on this grain with one grain of unused space after
// each block, so that running off the end of a trac lands in no other trac.
constexpr int64_t kGrain = 4096;
constexpr int64_t kSpaceEnd = int64_t{INT32_MAX} + 1;

int64_t Reserve(uint32_t samples) {
  return (int64_t{samples} + kGrain - 1) / kGrain * kGrain + kGrain;
}

// Ranges are the registry's bookkeeping: counted library memory, so that a
// refused one is answered like a refused block.
Range* NewRange() {
  void* place = TryAllocate(sizeof(Range));
  return place != nullptr ? new (place) Range : nullptr;
}

void DeleteRange(Range* range) {
  range->~Range();
  Deallocate(range, sizeof(Range));
}

// The ranges of the most recent drops, oldest first: still taken in the
// space, with no block.
class Quarantine {
 public:
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == kQuarantine; }
  void Push(Range* range) { ranges_[(first_ + count_++) % kQuarantine] = range; }
  Range* PopOldest() {
    Range* range = ranges_[first_];
    first_ = (first_ + 1) % kQuarantine;
    --count_;
    return range;
  }

 private:
  Range* ranges_[kQuarantine] = {};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

struct Registry {
  std::shared_mutex mutex;
  SpaceMap space{kFirstPointer, kSpaceEnd};
  Quarantine quarantine;
  std::size_t live = 0;

  void Forget(Range* range) {
    space.Remove(range);
    DeleteRange(range);
  }
  void ForgetOldestDrop() { Forget(quarantine.PopOldest()); }

  // Lowest first below the digits limit; the oldest drops are handed back
  // only when nothing else there fits; past the limit only when that fails.
  int64_t Place(int64_t length) {
    int64_t start = space.LowestFit(length, kDigitsLimit);
    while (start < 0 && !quarantine.empty()) {
      ForgetOldestDrop();
      start = space.LowestFit(length, kDigitsLimit);
    }
    return start >= 0 ? start : space.LowestFit(length, kSpaceEnd);
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

thread_local CallLeases* current_call = nullptr;

}  // namespace

Lease& Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    End();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

void Lease::End() {
  if (block_ == nullptr) return;
  if (current_call == nullptr || !current_call->Hold(block_)) Unreference(block_);
  block_ = nullptr;
}

CallLeases::CallLeases() : outer_(current_call) {
  if (outer_ == nullptr) current_call = this;
}

CallLeases::~CallLeases() {
  if (outer_ != nullptr) return;
  current_call = nullptr;
  for (std::size_t i = 0; i < count_; ++i) Unreference(held_[i]);
}

bool CallLeases::Hold(Block* block) {
  for (std::size_t i = 0; i < count_; ++i) {
    if (held_[i] == block) {
      Unreference(block);  // the scope holds this block already
      return true;
    }
  }
  if (count_ == kHeld) return false;
  held_[count_++] = block;
  return true;
}

int Allocate(uint32_t n, int32_t* pointer) {
  const uint32_t samples = n + kSlackSamples;
  Range* range = NewRange();
  if (range == nullptr) return kRcOutOfMemory;
  range->length = Reserve(samples);
  Registry& registry = TheRegistry();
  {
    // The range is taken first, with no block, so that the memory is
    // obtained outside the lock; until then lookups find no trac there.
    std::unique_lock lock(registry.mutex);
    range->start = registry.Place(range->length);
    if (range->start < 0) {
      DeleteRange(range);
      return kRcNoAddressSpace;
    }
    registry.space.Insert(range);
  }
  Block* block = ObtainBlock(samples);
  std::unique_lock lock(registry.mutex);
  if (block == nullptr) {
    registry.Forget(range);
    return kRcOutOfMemory;
  }
  range->block = block;
  ++registry.live;
  *pointer = static_cast<int32_t>(range->start);
  return 0;
}

int Release(int64_t pointer) {
  Registry& registry = TheRegistry();
  Block* block = nullptr;
  {
    std::unique_lock lock(registry.mutex);
    Range* range = registry.space.At(pointer);
    if (range == nullptr || range->block == nullptr) return kRcInvalidAddress;
    block = range->block;
    range->block = nullptr;
    --registry.live;
    if (registry.quarantine.full()) registry.ForgetOldestDrop();
    registry.quarantine.Push(range);
  }
  Unreference(block);
  return 0;
}

namespace {

// The live block that pointer falls in, and the place in it; the registry's
// lock is held by the caller.
Block* Find(const Registry& registry, int64_t pointer, Location* out) {
  const Range* range = registry.space.Below(pointer);
  if (range == nullptr || range->block == nullptr) return nullptr;
  const int64_t offset = pointer - range->start;
  if (offset >= range->block->samples) return nullptr;
  out->sample = range->block->data + offset;
  out->room = static_cast<uint32_t>(range->block->samples - offset);
  return range->block;
}

}  // namespace

bool Acquire(int64_t pointer, Location* out, Lease* lease) {
  Registry& registry = TheRegistry();
  Lease taken;
  {
    std::shared_lock lock(registry.mutex);
    Block* block = Find(registry, pointer, out);
    if (block == nullptr) return false;
    block->references.fetch_add(1, std::memory_order_relaxed);
    taken.block_ = block;
  }
  *lease = std::move(taken);
  return true;
}

bool Locate(int64_t pointer, Location* out) {
  Registry& registry = TheRegistry();
  std::shared_lock lock(registry.mutex);
  return Find(registry, pointer, out) != nullptr;
}

std::size_t LiveCount() {
  Registry& registry = TheRegistry();
  std::shared_lock lock(registry.mutex);
  return registry.live;
}

void ForgetDrops() {
  Registry& registry = TheRegistry();
  std::unique_lock lock(registry.mutex);
  while (!registry.quarantine.empty()) registry.ForgetOldestDrop();
}

}  // namespace ondul::trac
