// The 32-bit sample address space and the registry of live tracs.
//
// A SamplePointer is a position in a space of 2^31 samples. Each trac owns a
// range of it, mapped to a real block of its samples plus 16384 samples of
// slack. Nothing a script passes is ever dereferenced before it is looked up
// here, so a stale, random or hostile number designates no memory at all.
//
// A call that uses a trac holds a lease on its block. Dropping a trac takes
// its range out of the space at once (later lookups find no trac), but its
// block lives on until the last lease ends, so a call running on another
// interpreter thread never loses the samples under it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ondul::trac {

struct Block;

// Samples every trac carries beyond its requested count.
inline constexpr uint32_t kSlackSamples = 16384;
// The first SamplePointer handed out; pointers below it are never valid.
inline constexpr int32_t kFirstPointer = 65536;
// Tracs are kept below this pointer while they fit, so that a pointer plus
// an offset stays a plain whole number under REXX's default NUMERIC DIGITS 9.
inline constexpr int64_t kDigitsLimit = 1'000'000'000;
// The most recent drops whose ranges are not handed out again while other
// room remains below kDigitsLimit: a stale pointer to one of them is refused.
inline constexpr std::size_t kQuarantine = 64;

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

// Keeps one trac's block alive. Move-only; ending it inside a CallLeases
// scope hands it to the scope, so that the block lives to the end of the call
// even where a function keeps only the address.
class Lease {
 public:
  Lease() = default;
  Lease(Lease&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  Lease& operator=(Lease&& other) noexcept;
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  ~Lease() { End(); }

 private:
  friend bool Acquire(int64_t pointer, Location* out, Lease* lease);
  void End();
  Block* block_ = nullptr;
};

// The extent of one call on this thread: the leases that end while it is
// open are held until it closes. Scopes nest; the outermost one holds.
class CallLeases {
 public:
  CallLeases();
  ~CallLeases();
  CallLeases(const CallLeases&) = delete;
  CallLeases& operator=(const CallLeases&) = delete;

  // Takes over a block reference; false when the scope is full.
  bool Hold(Block* block);

 private:
  static constexpr std::size_t kHeld = 8;  // distinct tracs of one call
  Block* held_[kHeld] = {};
  std::size_t count_ = 0;
  CallLeases* outer_ = nullptr;
};

// Obtains a zero-filled block for n samples plus slack, at the lowest free
// part of the sample space that is not one of the most recent drops (see
// kQuarantine). Returns 0 and the block's first SamplePointer, or one of the
// codes above.
int Allocate(uint32_t n, int32_t* pointer);

// Releases the trac whose first sample is at pointer: 0, or kRcInvalidAddress
// when no trac begins there. Its block is freed when no lease holds it.
int Release(int64_t pointer);

// Looks a SamplePointer up and leases its trac. False when it is in no live
// trac.
bool Acquire(int64_t pointer, Location* out, Lease* lease);

// Looks a SamplePointer up without a lease: for code that no other thread
// can race with a drop (tests, benchmarks).
bool Locate(int64_t pointer, Location* out);

// Number of live tracs (for tests and diagnostics).
std::size_t LiveCount();

// Hands the ranges of the most recent drops back to the free space, as if
// that many other drops had followed (for tests that need a known layout).
void ForgetDrops();

}  // namespace ondul::trac
