/*
 * Drives a SpaceMap and a plain std::map through the same random changes and demands the same
 * lowest free start from both. The test owns the Range objects and hands the space bare pointers,
 * so a range must leave the space before it is destroyed. The fixed seed repeats the same sequence
 * in every run.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "trac/space_map.h"

namespace ondul::trac {
namespace {

constexpr int64_t kFirst = 100;
constexpr int64_t kEnd = 100000;

// The plain answer: walk the taken ranges in order.
int64_t LowestFitByWalk(const std::map<int64_t, int64_t>& taken, int64_t length, int64_t limit) {
  int64_t start = kFirst;
  for (const auto& [first, size] : taken) {
    // A gap of exactly the asked length is enough: between ranges 100 to 149 and 200 onwards, 50
    // fits at 150 but 51 moves on.
    if (first - start >= length) break;
    start = first + size;
  }
  // Testing the lowest fit alone is enough, since any later one would end higher still.
  return start + length <= kEnd && start + length <= limit ? start : -1;
}

// Random adds and removes, the map's answers checked against the walk's at
// every step, limits included.
TEST(SpaceMap, FindsWhatAWalkFinds) {
  SpaceMap space(kFirst, kEnd);
  std::map<int64_t, int64_t> taken;
  std::vector<std::unique_ptr<Range>> ranges;
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    const int64_t length = 1 + random() % 900;
    const int64_t limit = random() % 4 == 0 ? kEnd / 2 : kEnd;
    const int64_t start = space.LowestFit(length, limit);
    ASSERT_EQ(start, LowestFitByWalk(taken, length, limit)) << step;
    if (start >= 0 && random() % 3 != 0) {
      auto range = std::make_unique<Range>();
      range->start = start;
      range->length = length;
      space.Insert(range.get());
      taken[start] = length;
      ranges.push_back(std::move(range));
    } else if (!ranges.empty()) {
      const std::size_t i = random() % ranges.size();
      space.Remove(ranges[i].get());
      taken.erase(ranges[i]->start);
      // Overwriting the slot destroys the removed range, so both maps had to let go of it first.
      ranges[i] = std::move(ranges.back());
      ranges.pop_back();
    }
    if (!ranges.empty()) {
      const Range& some = *ranges[random() % ranges.size()];
      ASSERT_EQ(space.At(some.start), &some);
      ASSERT_EQ(space.Below(some.start + some.length - 1), &some);
      if (some.length > 1) {
        // A range of length 1 is left out because the next position may be the start of its
        // neighbour.
        ASSERT_EQ(space.At(some.start + 1), nullptr);
      }
    }
  }
}

}  // namespace
}  // namespace ondul::trac
