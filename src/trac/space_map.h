// The ranges of the sample space that are taken, in order, with the free gap
// after each: a treap keyed by start whose nodes also carry the largest gap
// below them, so that the lowest gap of a given length is found, and a range
// is added or removed, in O(log n) of the ranges taken.
#pragma once

#include <cstdint>

namespace ondul::trac {

struct Block;

struct Range {
  int64_t start = 0;
  int64_t length = 0;      // in the space, the guard after the block included
  Block* block = nullptr;  // null while the range is kept back or being filled
  // Kept up by the map.
  int64_t gap = 0;      // free SamplePointers from the end of this range on
  int64_t max_gap = 0;  // the largest gap in this subtree
  uint32_t priority = 0;
  Range* left = nullptr;
  Range* right = nullptr;
};

class SpaceMap {
 public:
  // Free space from first up to end; first itself begins no range.
  SpaceMap(int64_t first, int64_t end);
  SpaceMap(const SpaceMap&) = delete;
  SpaceMap& operator=(const SpaceMap&) = delete;

  // The start of the lowest gap of at least length after a range (or at the
  // first pointer) that ends by limit, or -1.
  int64_t LowestFit(int64_t length, int64_t limit) const;

  // Takes range->length from the gap at range->start, which LowestFit gave.
  void Insert(Range* range);

  // Gives a range's place back to the gap before it; the caller owns the
  // range again.
  void Remove(Range* range);

  // The range with the greatest start at or below pointer, or null.
  Range* Below(int64_t pointer) const;

  // The range that starts exactly at pointer, or null.
  Range* At(int64_t pointer) const;

 private:
  Range* root_ = nullptr;
  Range head_;  // an empty range at the first pointer: the gap before all others
  uint32_t seed_ = 2463534242u;
};

}  // namespace ondul::trac
