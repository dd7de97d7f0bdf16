#include "trac/sample_space.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <shared_mutex>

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

std::shared_mutex registry_mutex;
std::map<int64_t, Block>& Blocks() {  // first SamplePointer -> block
  static std::map<int64_t, Block> blocks;
  return blocks;
}

int64_t Reserve(uint32_t samples) {
  return (int64_t{samples} + kGrain - 1) / kGrain * kGrain + kGrain;
}

// Lowest start at which a range of the given length fits between live blocks.
int64_t FindFree(const std::map<int64_t, Block>& blocks, int64_t length) {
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
  auto* data = static_cast<int16_t*>(std::calloc(samples, sizeof(int16_t)));
  if (data == nullptr) return kRcOutOfMemory;
  blocks.emplace(start, Block{data, samples, length});
  *pointer = static_cast<int32_t>(start);
  return 0;
}

int Release(int64_t pointer) {
  std::unique_lock lock(registry_mutex);
  auto& blocks = Blocks();
  auto it = blocks.find(pointer);
  if (it == blocks.end()) return kRcInvalidAddress;
  std::free(it->second.data);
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
