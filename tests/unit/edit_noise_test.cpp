#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "edit/next_random.h"
#include "edit/noise.h"
#include "rexx/functions.h"
#include "support/row.h"
#include "support/trac.h"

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

// Two threads call WavWhiteNoiseOsc at once, each into its own trac; at
// amplitude 1 a run holds its draws as they are. Every run must be a
// contiguous piece of the one shared sequence, and together the runs must
// tile it from the state before the calls: no draw lost or repeated.
TEST(SharedRandom, CallsOnTwoThreadsDrawDisjointRunsOfOneSequence) {
  const uint32_t start = SharedRandomLease().random().state;
  constexpr int kCalls = 2000;
  const int32_t lengths[2] = {997, 1201};
  std::vector<Samples> runs[2];
  std::latch both_ready(2);
  auto calls = [&](int t) {
    test::Trac trac(static_cast<uint32_t>(lengths[t]));
    const std::string texts[3] = {trac.Pointer(), std::to_string(lengths[t]), "1"};
    Arg arg[3];
    for (int i = 0; i < 3; ++i) arg[i] = {texts[i].c_str(), texts[i].size()};
    both_ready.arrive_and_wait();
    for (int c = 0; c < kCalls; ++c) {
      Result result;
      ASSERT_EQ(test::CallThroughRow(fn::WavWhiteNoiseOsc, Args(3, arg), result), kAccepted);
      runs[t].push_back(trac.Contents());
    }
  };
  std::thread a(calls, 0), b(calls, 1);
  a.join();
  b.join();

  std::vector<const Samples*> left;
  std::size_t total = 0;
  for (const auto& thread_runs : runs)
    for (const Samples& run : thread_runs) {
      left.push_back(&run);
      total += run.size();
    }
  Random reference{start};
  Samples sequence(total);
  for (int16_t& draw : sequence) draw = static_cast<int16_t>(reference.Next());
  std::size_t at = 0;
  while (!left.empty()) {
    auto next = std::find_if(left.begin(), left.end(), [&](const Samples* run) {
      return at + run->size() <= total && std::equal(run->begin(), run->end(), &sequence[at]);
    });
    ASSERT_NE(next, left.end()) << "no run continues the sequence at draw " << at;
    at += (*next)->size();
    left.erase(next);
  }
  EXPECT_EQ(SharedRandomLease().random().state, reference.state);
}

}  // namespace
}  // namespace ondul::edit
