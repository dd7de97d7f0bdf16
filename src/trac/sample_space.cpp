#include "trac/sample_space.h"

#include <map>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "trac/work_memory.h"

namespace ondul::trac {
namespace {

// Ranges are laid out on this grain with one grain of unused space after
// each block, so that running off the end of a trac lands in no other trac.
constexpr int64_t kGrain = 4096;
constexpr int64_t kSpaceEnd = int64_t{INT32_MAX} + 1;

struct Block {
  int16_t* data;
  uint32_t samples;   // requested count plus slack
  int64_t reserved;   // length of the range in the space, guard included
};

// First SamplePointer -> block. Its nodes are the library's memory too, so
// that a refused node is answered like a refused block.
using BlockMap = std::map<int64_t, Block, std::less<>,
                          BookkeepingAllocator<std::pair<const int64_t, Block>>>;

std::shared_mutex registry_mutex;
BlockMap& Blocks() {
  static BlockMap blocks;
  return blocks;
}

std::size_t BlockBytes(uint32_t samples) { return std::size_t{samples} * sizeof(int16_t); }

int64_t Reserve(uint32_t samples) {
  return (int64_t{samples} + kGrain - 1) / kGrain * kGrain + kGrain;
}

// Lowest start at which a range of the given length fits between live blocks.
int64_t FindFree(const BlockMap& blocks, int64_t length) {
  int64_t start = kFirstPointer;
  for (const auto& [first, block] : blocks) {
    if (first - start >= length) break;
    start = first + block.reserved;
  }
  return start + length <= kSpaceEnd ? start : -1;
}

}  // namespace

int Allocate(uint32_t n, int32_t* pointer) {
  const uint32_t samples = n + kSlackSamples;
  const int64_t length = Reserve(samples);
  std::unique_lock lock(registry_mutex);
  auto& blocks = Blocks();
  const int64_t start = FindFree(blocks, length);
  if (start < 0) return kRcNoAddressSpace;
  auto* data = static_cast<int16_t*>(TryAllocateZeroed(BlockBytes(samples)));
  if (data == nullptr) return kRcOutOfMemory;
  try {
    blocks.emplace(start, Block{data, samples, length});
  } catch (const std::bad_alloc&) {
    Deallocate(data, BlockBytes(samples));
    return kRcOutOfMemory;
  }
  *pointer = static_cast<int32_t>(start);
  return 0;
}

int Release(int64_t pointer) {
  std::unique_lock lock(registry_mutex);
  auto& blocks = Blocks();
  auto it = blocks.find(pointer);
  if (it == blocks.end()) return kRcInvalidAddress;
  Deallocate(it->second.data, BlockBytes(it->second.samples));
  blocks.erase(it);
  return 0;
}

bool Locate(int64_t pointer, Location* out) {
  std::shared_lock lock(registry_mutex);
  const auto& blocks = Blocks();
  auto it = blocks.upper_bound(pointer);
  if (it == blocks.begin()) return false;
  --it;
  const int64_t offset = pointer - it->first;
  if (offset >= it->second.samples) return false;
  out->sample = it->second.data + offset;
  out->room = static_cast<uint32_t>(it->second.samples - offset);
  return true;
}

std::size_t LiveCount() {
  std::shared_lock lock(registry_mutex);
  return Blocks().size();
}

}  // namespace ondul::trac
