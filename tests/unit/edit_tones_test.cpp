#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/threads.h"
#include "core/work_memory.h"
#include "edit/tones.h"
#include "support/paths.h"

namespace ondul::edit {
namespace {

using Samples = std::vector<int16_t>;
constexpr int16_t kUntouched = 12345;

Samples Block(std::size_t size) { return Samples(size, kUntouched); }

Samples Prefix(const Samples& samples, std::size_t n) {
  return {samples.begin(), samples.begin() + n};
}

// The single-precision 2 pi puts every quarter-period phase just past the
// crest, and truncation goes toward zero: peaks of 32766.
TEST(SineTone, QuarterRateToneEndsAtItsZeroCrossing) {
  int64_t wrapped = 0;  // the samples stored wrapped, over the test's calls
  Samples block = Block(16);
  EXPECT_EQ(SineTone(block, 4, 11025, 1, nullptr, wrapped), 6u);
  EXPECT_EQ(Prefix(block, 7), (Samples{0, 32766, 0, -32766, 0, 32766, kUntouched}));
  EXPECT_EQ(wrapped, 0);
}

TEST(SineTone, TailCompletesTheHalfPeriodUnderway) {
  int64_t wrapped = 0;
  // 100 samples are whole periods of 441 Hz, but the phase ends just past
  // 2 pi, where the sine is positive: half a period more.
  Samples block = Block(200);
  EXPECT_EQ(SineTone(block, 100, 441, 1, nullptr, wrapped), 150u);
  EXPECT_EQ(block[150], kUntouched);
  // Amplitude 0 writes zeros, tail included.
  block = Block(200);
  EXPECT_EQ(SineTone(block, 100, 441, 0, nullptr, wrapped), 150u);
  EXPECT_TRUE(std::all_of(block.begin(), block.begin() + 150, [](int16_t s) { return s == 0; }));
}

// The phase is accumulated in double precision and never reduced: at the
// Nyquist rate the step is just over pi, and the samples grow slowly.
TEST(SineTone, NyquistToneDriftsWithTheAccumulatedPhase) {
  int64_t wrapped = 0;
  Samples block = Block(44200);
  EXPECT_EQ(SineTone(block, 44100, 22050, 1, nullptr, wrapped), 44101u);
  EXPECT_TRUE(std::all_of(block.begin(), block.begin() + 350, [](int16_t s) { return s == 0; }));
  EXPECT_EQ(block[350], 1);
  EXPECT_EQ(block[44099], -126);
}

// The tail stops at the end of the block: a 1 Hz tone would want 22049
// samples more; a run that fills the block has no tail at all.
TEST(SineTone, TailNeverWritesPastTheBlock) {
  int64_t wrapped = 0;
  Samples memory = Block(120);
  std::span<int16_t> block = std::span(memory).first(100);
  EXPECT_EQ(SineTone(block, 1, 1, 1, nullptr, wrapped), 100u);
  EXPECT_EQ(memory[99], 462);  // 32767 sin(99 x 2 pi / 44100)
  EXPECT_EQ(memory[100], kUntouched);
  // On a negative sine the tail writes at least one sample, but not here.
  memory = Block(120);
  block = std::span(memory).first(3);
  EXPECT_EQ(SineTone(block, 3, 11025, 1, nullptr, wrapped), 3u);
  EXPECT_EQ(memory[3], kUntouched);
}

// With the switch, two draws r1 - r2 are added to every sample, tail
// included, unscaled: 32766 + 3769 wraps to -29001, the one sample counted.
TEST(SineTone, RandomTermAddsTwoDrawsPerSample) {
  int64_t wrapped = 0;
  Random random;
  Samples block = Block(16);
  EXPECT_EQ(SineTone(block, 4, 11025, 1, &random, wrapped), 6u);
  EXPECT_EQ(Prefix(block, 6), (Samples{-7260, 31046, 7958, -5085, 4680, -29001}));
  EXPECT_EQ(wrapped, 1);
  Random expected;
  for (int i = 0; i < 12; ++i) expected.Next();
  EXPECT_EQ(random.state, expected.state);
}

TEST(TestSweep, StopsTenOctavesAboveTwentyHertz) {
  int64_t wrapped = 0;
  // Length 1: one sample at phase 0, then the tail at 160 Hz.
  Samples block = Block(200);
  EXPECT_EQ(TestSweep(block, 1, 1, wrapped), 138u);
  EXPECT_EQ(block[0], 0);
  // Length 7 doubles the frequency every sample, up to 2560 Hz: the whole
  // run and a tail of 7.
  block = Block(200);
  EXPECT_EQ(TestSweep(block, 7, 1, wrapped), 14u);
  // Length 44100 passes 20480 Hz after 43672 samples; one tail sample; the
  // rest of the run keeps its contents; full scale is 32000.
  block = Block(44100 + 16384);
  EXPECT_EQ(TestSweep(block, 44100, 1, wrapped), 43673u);
  EXPECT_TRUE(
      std::all_of(block.begin() + 43673, block.end(), [](int16_t s) { return s == kUntouched; }));
  EXPECT_EQ(*std::max_element(block.begin(), block.begin() + 43673), 31999);
  EXPECT_GE(*std::min_element(block.begin(), block.begin() + 43673), -32000);
  EXPECT_EQ(wrapped, 0);
}

// A long run is written on threads in parts, each from the state the
// chain of phases (and draws, and the sweep's frequencies) reached at its
// start: on any number of threads, on every path, the samples, the tail,
// the count of wrapped samples and the generator's state are those of the
// calling thread alone. Phases grow without bound; amplitudes past 1 and
// the random term wrap.
TEST(Tones, SameOnEveryThreadCount) {
  struct Case {
    const char* what;
    int32_t n;
    double frequency;  // 0: the sweep
    double amplitude;
    bool random;
  } cases[] = {
      {"1000 Hz, half scale", 300007, 1000, 0.5, false},
      {"Nyquist, full scale", 300007, 22050, 1, false},
      {"1 Hz, a tail of nearly half a period", 200000, 1, 1, false},
      {"7777.7 Hz, loud enough to wrap", 2'100'000, 7777.7, 3.5, false},
      {"negative amplitude, random term", 300007, 440, -1.25, true},
      {"full scale with the random term", 300007, 11025, 1, true},
      {"sweep, half scale", 300007, 0, 0.5, false},
      {"sweep, loud enough to wrap", 1'000'003, 0, 2.5, false},
  };
  std::size_t compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto tone = [&](Samples& block, Random& random, int64_t& wrapped) {
      return c.frequency == 0 ? TestSweep(block, c.n, c.amplitude, wrapped)
                              : SineTone(block, c.n, c.frequency, c.amplitude,
                                         c.random ? &random : nullptr, wrapped);
    };
    const std::size_t room = static_cast<std::size_t>(c.n) + 30000;
    Samples expected = Block(room);
    Random expected_random{12345};
    int64_t expected_wrapped = 0;
    std::size_t expected_written = 0;
    {
      const threads::ScopedCount one(1);
      expected_written = tone(expected, expected_random, expected_wrapped);
    }
    test::OnEveryPath([&](simd::Path) {
      for (unsigned threads : {1u, 2u, 3u, 8u}) {
        const threads::ScopedCount count(threads);
        Samples block = Block(room);
        Random random{12345};
        int64_t wrapped = 0;
        ASSERT_EQ(tone(block, random, wrapped), expected_written) << threads << " threads";
        ASSERT_EQ(block, expected) << threads << " threads";
        ASSERT_EQ(wrapped, expected_wrapped) << threads << " threads";
        ASSERT_EQ(random.state, expected_random.state) << threads << " threads";
        compared += block.size();
      }
    });
    // Without work memory for the parts' states the run is written on the calling thread.
    const threads::ScopedCount count(8);
    const std::size_t saved = MemoryLimit(), live = LiveBytes();
    SetMemoryLimit(live);
    Samples block = Block(room);
    Random random{12345};
    int64_t wrapped = 0;
    const std::size_t written = tone(block, random, wrapped);
    SetMemoryLimit(saved);
    EXPECT_EQ(written, expected_written);
    EXPECT_EQ(block, expected);
    EXPECT_EQ(wrapped, expected_wrapped);
  }
  std::printf("    %zu samples compared with the pass on one thread\n", compared);
}

}  // namespace
}  // namespace ondul::edit
