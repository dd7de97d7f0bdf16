// The library's one pseudo-random generator.
//
// A 32-bit linear congruential generator whose draws are bits 16 to 30 of
// the new state. One state serves every function that draws (copy with the
// random term, the sine's random term, white and pink noise); it is 1 when
// the library is loaded and never reseeded, so each call continues the
// sequence where the previous draw left it, whichever thread made it.
#pragma once

#include <cstdint>

namespace ondul::edit {

struct Random {
  uint32_t state = 1;

  static constexpr int32_t kLargest = 0x7FFF;

  // An integer from 0 to kLargest: 1, 7261, 13503, 15223, 8047, 88... from 1.
  int32_t Next() {
    state = state * 69069u + 5u;
    return static_cast<int32_t>(state >> 16) & kLargest;
  }
};

// The generator shared by every call of the library, lent to one call at a
// time: the lease locks it once, the call draws from the lease's copy of the
// state, and the state is handed back when the lease ends. A call on another
// thread waits for it meanwhile, so each call's draws are one run of the
// sequence, none lost or repeated, at the cost of one lock per call.
class SharedRandomLease {
 public:
  SharedRandomLease();
  ~SharedRandomLease();
  SharedRandomLease(const SharedRandomLease&) = delete;
  SharedRandomLease& operator=(const SharedRandomLease&) = delete;

  Random& random() { return random_; }

 private:
  Random random_;
};

}  // namespace ondul::edit
