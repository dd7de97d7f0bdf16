#include <gtest/gtest.h>

#include <numeric>
#include <tuple>
#include <vector>

#include "edit/copy_samples.h"

namespace ondul::edit {
namespace {

using Samples = std::vector<int16_t>;

// The destination after the copy; the samples stored wrapped in *wrapped.
Samples Copied(const Samples& source, Samples destination, const CopySettings& settings,
               int64_t* wrapped = nullptr) {
  const int64_t count = CopySamples(source.data(), destination.data(),
                                    static_cast<int32_t>(source.size()), settings);
  if (wrapped != nullptr) *wrapped = count;
  return destination;
}

Samples Tiled(const Samples& pattern, std::size_t times) {
  Samples out;
  for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
  return out;
}

struct CellCase {
  Envelope envelope;
  double initial, final;
  CopyType type;
  Samples expected;
  int64_t wrapped;  // of the four
};

// Constant cells are integer: exact copy, 16-bit wrap-around, -(-32768) =
// -32768, the amplitudes without effect. Gain cells truncate toward zero.
// The samples whose value left the 16-bit range are counted. The pattern
// is tiled so that the vectorised loops run as well.
TEST(CopySamples, EveryCellOnAFixture) {
  const Samples source = {30000, -32768, 3, -3};
  const Samples destination = {10000, 1, 10, 10};
  const CellCase cases[] = {
      {Envelope::kCost, 1, 1, CopyType::kNoMix, {30000, -32768, 3, -3}, 0},
      {Envelope::kCost, 0.5, 0.5, CopyType::kNoMix, {30000, -32768, 3, -3}, 0},
      {Envelope::kCost, 1, 1, CopyType::kMix, {-25536, -32767, 13, 7}, 1},
      {Envelope::kCost, 1, 1, CopyType::kInvMix, {-20000, -32767, 7, 13}, 1},
      {Envelope::kCost, 1, 1, CopyType::kInvNoMix, {-30000, -32768, -3, 3}, 1},
      {Envelope::kLin, 0.5, 0.5, CopyType::kNoMix, {15000, -16384, 1, -1}, 0},
      {Envelope::kLin, 0.5, 0.5, CopyType::kMix, {25000, -16383, 11, 8}, 0},
      {Envelope::kLin, 0.5, 0.5, CopyType::kInvMix, {-5000, 16385, 8, 11}, 0},
      {Envelope::kLin, 0.5, 0.5, CopyType::kInvNoMix, {-15000, 16384, -1, 1}, 0},
      // A gain of 9 takes the value far past 16 bits: stored wrapped.
      {Envelope::kLin, 9, 9, CopyType::kNoMix, {7856, -32768, 27, -27}, 2},
      // LOG at g = 1 is the identity curve; at 0.5 it is 0.5 e^-0.5.
      {Envelope::kLog, 0.5, 0.5, CopyType::kNoMix, {9097, -9937, 0, 0}, 0},
  };
  for (const CellCase& c : cases) {
    CopySettings settings{c.initial, c.final, c.envelope, c.type, nullptr};
    int64_t wrapped = 0;
    EXPECT_EQ(Copied(Tiled(source, 9), Tiled(destination, 9), settings, &wrapped),
              Tiled(c.expected, 9))
        << "envelope " << int(c.envelope) << " type " << int(c.type) << " gain " << c.initial;
    EXPECT_EQ(wrapped, 9 * c.wrapped)
        << "envelope " << int(c.envelope) << " type " << int(c.type) << " gain " << c.initial;
  }
}

// The gains move from the initial amplitude by (final - initial) / n per
// sample, so the final amplitude itself is never applied.
TEST(CopySamples, EnvelopesRampWithoutReachingTheFinalGain) {
  const Samples tens(4, 10000);
  const Samples zeros(4, 0);
  EXPECT_EQ(Copied(tens, zeros, {0, 1, Envelope::kLin, CopyType::kNoMix, nullptr}),
            (Samples{0, 2500, 5000, 7500}));
  EXPECT_EQ(Copied(tens, zeros, {0, 1, Envelope::kLog, CopyType::kNoMix, nullptr}),
            (Samples{0, 1180, 3032, 5841}));
  EXPECT_EQ(Copied(tens, zeros, {1, 0, Envelope::kLin, CopyType::kNoMix, nullptr}),
            (Samples{10000, 7500, 5000, 2500}));
}

// In ascending order with no buffer: a destination above the source inside
// its run rereads what it wrote, one below it copies as if apart.
TEST(CopySamples, OverlappingRunsFollowTheAscendingOrder) {
  Samples up(1003);
  std::iota(up.begin(), up.end(), 0);
  CopySamples(up.data(), up.data() + 3, 1000, {});
  for (std::size_t k = 0; k < up.size(); ++k) ASSERT_EQ(up[k], int16_t(k % 3)) << k;

  Samples mix(1001, 1);
  EXPECT_EQ(
      CopySamples(mix.data(), mix.data() + 1, 1000, {1, 1, Envelope::kCost, CopyType::kMix, nullptr}),
      0);
  for (std::size_t k = 0; k < mix.size(); ++k) ASSERT_EQ(mix[k], int16_t(k + 1)) << k;
  // Rereading its own sums: 40000 wraps, the sums after it do not.
  Samples loud(4, 20000);
  EXPECT_EQ(CopySamples(loud.data(), loud.data() + 1, 3,
                        {1, 1, Envelope::kCost, CopyType::kMix, nullptr}),
            1);
  EXPECT_EQ(loud, (Samples{20000, -25536, -5536, 14464}));

  Samples fade = {1000, 0, 0, 0};
  CopySamples(fade.data(), fade.data() + 1, 3,
              {0.5, 0.5, Envelope::kLin, CopyType::kNoMix, nullptr});
  EXPECT_EQ(fade, (Samples{1000, 500, 250, 125}));

  Samples down(1001);
  std::iota(down.begin(), down.end(), 0);
  CopySamples(down.data() + 1, down.data(), 1000, {});
  for (std::size_t k = 0; k < 1000; ++k) ASSERT_EQ(down[k], int16_t(k + 1)) << k;
  EXPECT_EQ(down[1000], 1000);
}

// Two draws per sample; the term is -1, 0 or +1, non-zero only when one draw
// is 32767 and the other 0.
TEST(CopySamples, RandomTermTakesTwoDrawsPerSample) {
  const Samples source(1000, 1001);
  const Samples destination(1000, 0);
  const CopySettings plain{0.5, 0.5, Envelope::kLin, CopyType::kNoMix, nullptr};
  Random random;
  CopySettings noisy = plain;
  noisy.random = &random;
  EXPECT_EQ(Copied(source, destination, noisy), Copied(source, destination, plain));
  Random expected;
  for (int i = 0; i < 2000; ++i) expected.Next();
  EXPECT_EQ(random.state, expected.state);

  // A state whose next two draws are 32767 then 0 (and one for 0, 32767):
  // found by stepping the generator back from each candidate.
  auto state_before = [](int32_t first, int32_t second) {
    uint32_t inverse = 69069;  // Newton's iteration for 69069^-1 mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2 - 69069 * inverse;
    for (uint32_t high = 0; high < 2; ++high)
      for (uint32_t low = 0; low < 65536; ++low) {
        Random r{(high << 31) | (uint32_t(first) << 16) | low};
        const uint32_t s1 = r.state;
        if (r.Next() == second) return (s1 - 5) * inverse;
      }
    return uint32_t{0};
  };
  for (auto [first, second, q] : {std::tuple{32767, 0, 1}, std::tuple{0, 32767, -1}}) {
    Random r{state_before(first, second)};
    Random check = r;
    ASSERT_EQ(check.Next(), first);
    ASSERT_EQ(check.Next(), second);
    EXPECT_EQ(Copied({1001}, {0}, {0.5, 0.5, Envelope::kLin, CopyType::kNoMix, &r}),
              (Samples{int16_t(500 + q)}));
  }
}

// A gain of 1 at both ends is COST whatever the envelope: exact, and no
// draws; a run of 0 samples touches nothing.
TEST(CopySamples, UnitGainAndEmptyRunTakeNoDraws) {
  Random random;
  EXPECT_EQ(Copied({30000}, {10000}, {1, 1, Envelope::kLog, CopyType::kMix, &random}),
            (Samples{-25536}));
  Samples destination = {7};
  CopySamples(nullptr, destination.data(), 0, {0, 1, Envelope::kLin, CopyType::kNoMix, &random});
  EXPECT_EQ(destination, (Samples{7}));
  EXPECT_EQ(random.state, 1u);
}

}  // namespace
}  // namespace ondul::edit
