#include <gtest/gtest.h>

#include <vector>

#include "edit/mute_revert.h"
#include "edit/probes.h"

namespace ondul::edit {
namespace {

using Samples = std::vector<int16_t>;

TEST(LargestMagnitude, CountsMinus32768As32768) {
  EXPECT_EQ(LargestMagnitude(Samples{30000, -32768, 5}), 32768);
  EXPECT_EQ(LargestMagnitude(Samples{-5, 5, 4}), 5);
  EXPECT_EQ(LargestMagnitude(Samples{0, 0}), 0);
  // Long enough for the vectorised loop, the largest at the very end.
  Samples ramp(1001, 1);
  ramp.back() = -20000;
  EXPECT_EQ(LargestMagnitude(ramp), 20000);
}

TEST(PositionAfterFirstAbove, AnswersThePositionAfterTheSampleFound) {
  struct Case {
    Samples run;
    int32_t limit;
    int32_t expected;
  } cases[] = {
      {{0, 0, 7}, 0, 3},           {{0, 0, 7}, -1, 1},  // every magnitude exceeds a negative limit
      {{0, 0, 7}, 7, 3},                                // nothing above: the run's length
      {{0, 8, 9}, 7, 2},                                // the first one found, not the largest
      {{32767, -32768}, 32767, 2},                      // at limit 1 only -32768 can exceed
      {{5, -32768, 0}, 32767, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PositionAfterFirstAbove(c.run, c.limit), c.expected) << "limit " << c.limit;
  // Long runs are scanned by blocks: the sample found may sit at either edge
  // of one, or in the short block at the end.
  for (std::size_t at : {1023u, 1024u, 2999u}) {
    Samples run(3000, 7);
    run[at] = -8;
    run[2999] = 9;
    EXPECT_EQ(PositionAfterFirstAbove(run, 7), int32_t(at + 1)) << at;
  }
}

TEST(MuteAndReverse, TouchOnlyTheRun) {
  Samples samples = {1, 2, 3, 4, 5, 6};
  ReverseSamples(std::span(samples).first(5));
  EXPECT_EQ(samples, (Samples{5, 4, 3, 2, 1, 6}));
  ReverseSamples(std::span(samples).first(2));
  EXPECT_EQ(samples, (Samples{4, 5, 3, 2, 1, 6}));
  ReverseSamples(std::span(samples).first(1));
  EXPECT_EQ(samples, (Samples{4, 5, 3, 2, 1, 6}));
  MuteSamples(std::span(samples).first(3));
  EXPECT_EQ(samples, (Samples{0, 0, 0, 2, 1, 6}));
}

}  // namespace
}  // namespace ondul::edit
