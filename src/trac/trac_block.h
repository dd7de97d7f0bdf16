// The memory of one trac: a zero-filled block of samples, shared by the
// registry and by every call that holds a lease on it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ondul::trac {

struct Block {
  int16_t* data = nullptr;
  uint32_t samples = 0;    // requested count plus slack: all a script can reach
  std::size_t mapped = 0;  // bytes of a private mapping, 0 for a heap block
  // One reference for the registry while the trac is live, one per lease.
  std::atomic<uint32_t> references{1};
};

// A zero-filled block of exactly the given samples, or null when the system
// refuses the memory. Large blocks are mapped on their own, with huge pages
// asked for where they pay (AskForHugePages), so that touching them first
// costs a fault per 2 MiB rather than per 4 KiB; small ones come from the
// heap.
Block* ObtainBlock(uint32_t samples);

// Drops one reference; the last one gives the memory back.
void Unreference(Block* block);

}  // namespace ondul::trac
