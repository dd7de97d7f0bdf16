// The 32-bit sample address space and the registry of live tracs.
//
// A SamplePointer is a position in a space of 2^31 samples. Each trac owns a
// range of it, mapped to a real block of its samples plus 16384 samples of
// slack. Nothing a script passes is ever dereferenced before it is looked up
// here, so a stale, random or hostile number designates no memory at all.
#pragma once

#include <cstdint>

namespace ondul::trac {

// Samples every trac carries beyond its requested count.
inline constexpr uint32_t kSlackSamples = 16384;
// The first SamplePointer handed out; pointers below it are never valid.
inline constexpr int32_t kFirstPointer = 65536;

// Return codes of the memory layer, printed by the functions after their
// error block.
inline constexpr int kRcOutOfMemory = 8;       // the system refused the memory
inline constexpr int kRcNoAddressSpace = 9;    // no room left in the sample space
inline constexpr int kRcInvalidAddress = 487;  // no trac begins at that pointer

// Where a SamplePointer lands: the sample and the number of samples from it to
// the end of its block (itself included).
struct Location {
  int16_t* sample = nullptr;
  uint32_t room = 0;
};

// Obtains a zero-filled block for n samples plus slack, at the lowest free
// part of the sample space. Returns 0 and the block's first SamplePointer, or
// one of the codes above.
int Allocate(uint32_t n, int32_t* pointer);

// Releases the trac whose first sample is at pointer: 0, or kRcInvalidAddress
// when no trac begins there.
int Release(int64_t pointer);

// Looks a SamplePointer up. False when it is in no live trac.
bool Locate(int64_t pointer, Location* out);

// Number of live tracs (for tests and diagnostics).
std::size_t LiveCount();

}  // namespace ondul::trac
