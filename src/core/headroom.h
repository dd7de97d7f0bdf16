// Room in the address space for memory that a library under the package
// (FFTW, libsoxr, libsndfile and its codecs) takes for itself.
//
// Those libraries allocate with malloc and do not all check the answer:
// under a limit on the address space (RLIMIT_AS) an allocation refused
// inside one of them ends the process (FFTW aborts, libvorbis and libsoxr
// dereference null). They offer no way to hand them memory. So before a
// call into one, the package makes sure of the room that the call needs,
// measured for each kind of call (docs/memory.md): a Headroom maps an
// address range of that size, readable and writable but never touched (no
// page is faulted in), which the kernel refuses exactly when the address
// space has no such room left (and, under strict overcommit accounting,
// when the commit charge has none), and unmaps it at once, so that the
// library's own allocations have the room. A call that cannot have it is
// answered without it: the call's memory refusal (ErrorCode 107), or the
// equaliser's direct form.
//
// A Headroom is also a claim that lasts while it lives: a later check, on
// any thread, asks for its own bytes plus those of every claim still held,
// so that two calls of the package into the libraries at once are not both
// let through on the same room.
//
// The package's own memory, counted (core/work_memory.h), is had only
// beside the room that the claims held keep (RoomBesideClaims).
//
// What it cannot promise: anything outside the package (the interpreter,
// a thread of the application that embeds it) may take the room between
// the check and the library's allocations; the room was measured for the
// package's own uses of each library (a file whose decoder asks for far
// more, a later library version may need more); and memory that the
// system lacks although the address space has room (an overcommitted
// machine) is not seen.
#pragma once

#include <cstddef>

namespace ondul {

class Headroom {
 public:
  // Checks that bytes (plus the bytes of every claim held) can be mapped,
  // and holds the claim while it lives. No check for 0 bytes.
  explicit Headroom(std::size_t bytes) noexcept;
  ~Headroom();
  Headroom(const Headroom&) = delete;
  Headroom& operator=(const Headroom&) = delete;

  // False when the room was not there (nothing is claimed then).
  explicit operator bool() const noexcept { return granted_; }

  // Gives up the claim now; false after.
  void reset() noexcept;

  // The bytes of all claims held now (for tests).
  static std::size_t Claimed() noexcept;

 private:
  std::size_t bytes_ = 0;
  bool granted_ = false;
};

// Whether bytes more of the package's own memory can be had beside the room
// that the claims held keep for the libraries: always when none is held,
// else when the claims and bytes can be mapped together (nothing claimed).
// The package's counted memory asks it first (core/work_memory.h), so that
// its own allocations leave that room to the libraries.
bool RoomBesideClaims(std::size_t bytes) noexcept;

// The room asked for a call whose measured peak need is need_bytes: twice
// that, for the heap the call finds and what the measurement missed, plus
// 1 MiB, the least that malloc maps when it cannot grow its heap in place;
// nothing for a call that needs nothing.
std::size_t HeadroomFor(std::size_t need_bytes) noexcept;

}  // namespace ondul
