#include "trac/trac_block.h"

#include <sys/mman.h>

#include <new>

#include "trac/huge_pages.h"
#include "core/work_memory.h"

namespace ondul::trac {
namespace {

// Huge pages are 2 MiB on x86-64 and on most arm64 kernels. Blocks from this
// size up are mapped on their own, aligned to it; below it the heap is
// cheaper and the waste of alignment would show.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMapFrom = kHugePage;

std::size_t RoundUp(std::size_t bytes, std::size_t grain) {
  return (bytes + grain - 1) / grain * grain;
}

// A private anonymous mapping is zero-filled by the kernel. It is made one
// huge page longer than length, a whole number of huge pages, and trimmed,
// so that its start is aligned and every 2 MiB of it can be backed by one
// huge page.
int16_t* MapAligned(std::size_t length) {
  void* raw =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* bytes_at = static_cast<char*>(raw);
  const auto address = reinterpret_cast<std::uintptr_t>(raw);
  const std::size_t head = RoundUp(address, kHugePage) - address;
  if (head > 0) munmap(bytes_at, head);
  munmap(bytes_at + head + length, kHugePage - head);  // head is below a huge page
  char* start = bytes_at + head;
  // Advice only: without transparent huge pages the block still works.
  if (AskForHugePages()) madvise(start, length, MADV_HUGEPAGE);
  return reinterpret_cast<int16_t*>(start);
}

std::size_t HeapBytes(const Block* block) { return std::size_t{block->samples} * sizeof(int16_t); }

void DeleteBlock(Block* block) {
  block->~Block();
  Deallocate(block, sizeof(Block));
}

}  // namespace

// Every part of a block is counted library memory, the mapping included.
Block* ObtainBlock(uint32_t samples) {
  void* place = TryAllocate(sizeof(Block));
  if (place == nullptr) return nullptr;
  auto* block = new (place) Block;
  const std::size_t bytes = std::size_t{samples} * sizeof(int16_t);
  if (bytes >= kMapFrom) {
    const std::size_t mapped = RoundUp(bytes, kHugePage);
    if (CountIn(mapped)) {
      block->data = MapAligned(mapped);
      if (block->data != nullptr) {
        block->mapped = mapped;
      } else {
        CountOut(mapped);
      }
    }
  } else {
    block->data = static_cast<int16_t*>(TryAllocateZeroed(bytes));
  }
  if (block->data == nullptr) {
    DeleteBlock(block);
    return nullptr;
  }
  block->samples = samples;
  return block;
}

void Unreference(Block* block) {
  if (block->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (block->mapped != 0) {
    munmap(block->data, block->mapped);
    CountOut(block->mapped);
  } else {
    Deallocate(block->data, HeapBytes(block));
  }
  DeleteBlock(block);
}

}  // namespace ondul::trac
