/*
 * Keeps the taken ranges in a treap ordered by start, where each node holds the free gap after it
 * and the largest gap in its subtree. LowestFit picks a place; Insert and Remove reshape the tree
 * with Split and Merge and move free space between neighbours through SetGap. There is no lock
 * here, so callers must serialise changes.
 */
#include "trac/space_map.h"

#include <algorithm>

namespace ondul::trac {
namespace {

// The -1 for an empty subtree satisfies no search, not even one for length 0.
int64_t MaxGap(const Range* t) { return t == nullptr ? -1 : t->max_gap; }

void Pull(Range* t) { t->max_gap = std::max({t->gap, MaxGap(t->left), MaxGap(t->right)}); }

// Splits t into the ranges that start below key and the others.
void Split(Range* t, int64_t key, Range** below, Range** rest) {
  if (t == nullptr) {
    *below = *rest = nullptr;
  } else if (t->start < key) {
    Split(t->right, key, &t->right, rest);
    *below = t;
    Pull(t);
  } else {
    Split(t->left, key, below, &t->left);
    *rest = t;
    Pull(t);
  }
}

// Joins two treaps, every range of a starting below every range of b.
Range* Merge(Range* a, Range* b) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  if (a->priority > b->priority) {
    a->right = Merge(a->right, b);
    Pull(a);
    return a;
  }
  b->left = Merge(a, b->left);
  Pull(b);
  return b;
}

// key must be the start of a range in the tree, or the descent runs into null. Pulling on the way
// back refreshes max_gap along the whole path.
void SetGap(Range* t, int64_t key, int64_t gap) {
  if (key < t->start) {
    SetGap(t->left, key, gap);
  } else if (key > t->start) {
    SetGap(t->right, key, gap);
  } else {
    t->gap = gap;
  }
  Pull(t);
}

}  // namespace

SpaceMap::SpaceMap(int64_t first, int64_t end) {
  // The head ends exactly at first, so its gap begins there: with first 65536 it starts at 65535.
  head_.start = first - 1;
  head_.length = 1;
  head_.gap = end - first;
  head_.max_gap = head_.gap;
  root_ = &head_;
}

int64_t SpaceMap::LowestFit(int64_t length, int64_t limit) const {
  const Range* t = root_;
  if (t->max_gap < length) return -1;
  for (;;) {
    if (MaxGap(t->left) >= length) {
      t = t->left;
    } else if (t->gap >= length) {
      break;
    } else {
      t = t->right;
    }
  }
  // Later gaps start higher, so when this one overruns limit, no other can fit.
  const int64_t start = t->start + t->length;
  return start + length <= limit ? start : -1;
}

void SpaceMap::Insert(Range* range) {
  Range* before = Below(range->start);
  // A range of 24576 placed in a gap of 100000 has 75424 free after it, and the gap before it
  // becomes 0.
  range->gap = before->gap - range->length;
  range->max_gap = range->gap;
  range->left = range->right = nullptr;
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  range->priority = seed_;
  SetGap(root_, before->start, 0);
  Range* below = nullptr;
  Range* rest = nullptr;
  Split(root_, range->start, &below, &rest);
  root_ = Merge(Merge(below, range), rest);
}

void SpaceMap::Remove(Range* range) {
  Range* below = nullptr;
  Range* rest = nullptr;
  Range* it = nullptr;
  Split(root_, range->start, &below, &rest);
  // Starts are whole numbers, so this second split leaves the range alone in its tree.
  Split(rest, range->start + 1, &it, &rest);
  root_ = Merge(below, rest);
  // With the range out of the tree, Below finds its predecessor, at the lowest the head, which
  // takes back both the length and the gap.
  Range* before = Below(range->start);
  SetGap(root_, before->start, before->gap + range->length + range->gap);
  range->left = range->right = nullptr;
}

Range* SpaceMap::Below(int64_t pointer) const {
  Range* best = nullptr;
  for (Range* t = root_; t != nullptr;) {
    if (t->start <= pointer) {
      best = t;
      t = t->right;
    } else {
      t = t->left;
    }
  }
  return best;
}

Range* SpaceMap::At(int64_t pointer) const {
  Range* t = Below(pointer);
  return t != nullptr && t->start == pointer ? t : nullptr;
}

}  // namespace ondul::trac
