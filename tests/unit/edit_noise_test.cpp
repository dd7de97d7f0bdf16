#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "edit/next_random.h"
#include "edit/noise.h"

namespace ondul::edit {
namespace {

using Samples = std::vector<int16_t>;

TEST(Random, FirstDrawsFromTheLoadState) {
  Random random;
  Samples draws;
  for (int i = 0; i < 6; ++i) draws.push_back(int16_t(random.Next()));
  EXPECT_EQ(draws, (Samples{1, 7261, 13503, 15223, 8047, 88}));
}

TEST(WhiteNoise, ScalesEachDrawAndContinuesTheSequence) {
  struct Case {
    double amplitude;
    Samples expected;
  } cases[] = {
      {1, {1, 7261, 13503, 15223, 8047, 88}},
      {0.5, {0, 3630, 6751, 7611, 4023, 44}},
      {0, {0, 0, 0, 0, 0, 0}},  // still one draw per sample
  };
  for (const Case& c : cases) {
    Random random;
    Samples run(6);
    WhiteNoise(run, c.amplitude, random);
    EXPECT_EQ(run, c.expected) << c.amplitude;
    Samples next(1);
    WhiteNoise(next, 1, random);
    EXPECT_EQ(next[0], 29253) << "seventh draw after amplitude " << c.amplitude;
  }
}

TEST(PinkNoise, FiltersScaledDrawsWithoutRescaling) {
  Random random;
  Samples run(6);
  PinkNoise(run, 1, random);
  EXPECT_EQ(run, (Samples{0, 2990, 7321, 10738, 10257, 7283}));
  // The next call starts its filter from zero again (17980 if it went on)
  // and continues the draws: the seventh is 29253.
  Samples again(1);
  PinkNoise(again, 1, random);
  EXPECT_EQ(again[0], 12046);
}

// The mean builds up past full scale at amplitude 1 (the 20th sample is the
// first to wrap); at 0.1 it stays in range.
TEST(PinkNoise, LargeAmplitudesWrap) {
  Random random;
  Samples loud(20);
  PinkNoise(loud, 1, random);
  EXPECT_TRUE(std::all_of(loud.begin(), loud.end() - 1, [](int16_t s) { return s >= 0; }));
  EXPECT_LT(loud.back(), 0);

  Random quiet_random;
  Samples quiet(500000);
  PinkNoise(quiet, 0.1, quiet_random);
  EXPECT_EQ(*std::min_element(quiet.begin(), quiet.end()), 0);
  EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), 31358);
}

}  // namespace
}  // namespace ondul::edit
