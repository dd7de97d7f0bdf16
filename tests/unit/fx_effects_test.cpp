// Echo, product and dynamics passes where their fast form departs from the
// plain definition, or where an edge is hard to reach from a script.
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/sample.h"
#include "core/threads.h"
#include "core/work_memory.h"
#include "fx/echo.h"
#include "fx/level.h"
#include "fx/product.h"
#include "support/paths.h"

namespace ondul::fx {
namespace {

TEST(Echo, PeriodByPeriodEqualsSampleBySample) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> x(1000);
  for (int16_t& s : x) s = static_cast<int16_t>(sample(rng));
  for (const std::size_t delay : {1u, 2u, 7u, 333u, 999u, 1000u})
    for (const double a : {0.5, -1.0, 9.0, -2.7}) {
      std::vector<int16_t> plain = x, fast = x;
      int64_t wrapped = 0;
      for (std::size_t k = delay; k < plain.size(); ++k)
        plain[k] = ToSample(a * plain[k - delay], wrapped);
      EXPECT_EQ(ApplyEcho(fast, delay, a), wrapped) << "delay " << delay << " amplitude " << a;
      EXPECT_EQ(fast, plain) << "delay " << delay << " amplitude " << a;
    }
}

TEST(Product, WholeDivisionEqualsTruncatedDoubleQuotient) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> a(1 << 16), b(1 << 16);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<int16_t>(sample(rng));
    b[i] = static_cast<int16_t>(sample(rng));
  }
  // Products next to multiples of 32767, from both sides and both signs.
  const int16_t near[][2] = {{32767, 32767}, {-32768, -32768}, {-32768, 32767}, {32767, 1},
                             {-32767, 1},    {32766, 32767},   {1, 1},          {-1, 32766}};
  for (std::size_t i = 0; i < std::size(near); ++i) {
    a[i] = near[i][0];
    b[i] = near[i][1];
  }
  std::vector<int16_t> product = a;
  const int64_t wrapped = MultiplySpans(product.data(), b.data(), product.size());
  int64_t expected = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(product[i], ToSample(static_cast<double>(a[i]) * b[i] / 32767.0, expected))
        << a[i] << " * " << b[i];
  EXPECT_EQ(wrapped, expected);
  // -32768 times -32768 and times -32767 are the products that wrap: 32769
  // and 32768 stored as -32767 and -32768.
  std::vector<int16_t> lowest(40, -32768), other(40, -32768);
  for (std::size_t i = 0; i < 40; i += 2) other[i] = -32767;
  EXPECT_EQ(MultiplySpans(lowest.data(), other.data(), 40), 40);
  EXPECT_EQ(lowest[38], -32768);
  EXPECT_EQ(lowest[39], -32767);
}

TEST(Product, OverlappingSpansReadInAscendingOrder) {
  const std::vector<int16_t> start = {32767, 16384, -1000, 20000, 300, -32768, 7};
  for (const int shift : {-3, -1, 0, 1, 3}) {
    std::vector<int16_t> plain = start, fast = start;
    const std::size_t first = shift < 0 ? 3 : 0, second = first + shift, n = 4;
    for (std::size_t i = 0; i < n; ++i)
      plain[first + i] = WrapToSample((int32_t{plain[first + i]} * plain[second + i]) / 32767);
    MultiplySpans(fast.data() + first, fast.data() + second, n);
    EXPECT_EQ(fast, plain) << "shift " << shift;
  }
}

TEST(Dynamics, GainIsTruncatedToSixtyFourBits) {
  // A half-wave of level 1/32767 under strong compression: its gain
  // 32767^-ln(d) puts the product beyond 32 bits, within 64 for d = 0.02
  // (its low 16 bits are stored) and beyond 64 for d = 0.011 (0 is stored).
  const double g = std::pow(std::exp(1.0) * 0.02, std::log(1 / 32767.0)) * 32767.0;
  ASSERT_GT(g, 4294967296.0);
  ASSERT_LT(g, 9.2e18);
  // Both count as wrapped.
  std::vector<int16_t> x = {1, 0, -1};
  EXPECT_EQ(ApplyDynamics(x, 0.02), 2);
  const int16_t low_bits = WrapToSample(static_cast<int64_t>(g));
  ASSERT_NE(low_bits, 0);
  EXPECT_EQ(x, (std::vector<int16_t>{low_bits, 0, static_cast<int16_t>(-low_bits)}));

  std::vector<int16_t> y = {1, 0, -1};
  EXPECT_EQ(ApplyDynamics(y, 0.011), 2);
  EXPECT_EQ(y, (std::vector<int16_t>{0, 0, 0}));
}

// The offset's low 16 bits are added; what counts is the sample plus the
// offset itself outside the 16-bit range.
TEST(Shift, CountsTheSamplesTheOffsetTakesOutOfRange) {
  const std::vector<int16_t> x = {32767, 100, -100, -32768, 0, 16000, -16000};
  const struct {
    int32_t offset;
    int64_t wrapped;
  } cases[] = {{0, 0}, {1, 1}, {-1, 1}, {16768, 2}, {-16769, 2}, {65535, 6}, {65536, 7},
               {-65536, 7}, {INT32_MIN, 7}};
  for (const auto& c : cases) {
    std::vector<int16_t> many;
    for (int i = 0; i < 9; ++i) many.insert(many.end(), x.begin(), x.end());  // vectors and a tail
    std::vector<int16_t> plain = many;
    EXPECT_EQ(ShiftSamples(many, c.offset), 9 * c.wrapped) << c.offset;
    EXPECT_EQ(ShiftSamplesPlain(plain, c.offset), 9 * c.wrapped) << c.offset;
    EXPECT_EQ(many, plain) << c.offset;
  }
}

TEST(Dynamics, HalfWaveAtTheEndOfTheSpan) {
  std::vector<int16_t> x = {0, -500, -1500, 0, 0, 4000, 4000};
  std::vector<int16_t> head(x.begin(), x.begin() + 5), tail(x.begin() + 5, x.end());
  ApplyDynamics(x, 0.5);
  ApplyDynamics(head, 0.5);
  ApplyDynamics(tail, 0.5);
  head.insert(head.end(), tail.begin(), tail.end());
  EXPECT_EQ(x, head);  // half-waves are independent of one another
  EXPECT_NE(x[6], 4000);
}

// A long span is split over threads between half-waves, found in the input
// as it came: on any number of threads, on every path, the samples and the
// count are the definition's, wherever half-waves, zeros and the nominal
// part boundaries (multiples of 2^16) fall.
TEST(Dynamics, SameOnEveryThreadCount) {
  std::mt19937 rng(18);
  const std::size_t n = (std::size_t{1} << 19) + 12345;  // long enough for threads
  const auto make = [&](auto sample) {
    std::vector<int16_t> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<int16_t>(sample(i));
    return x;
  };
  std::uniform_int_distribution<int> full(-32768, 32767), positive(1, 32767), run(1, 300);
  std::vector<int16_t> zero_runs = make([&](std::size_t) { return full(rng); });
  for (std::size_t i = 0; i < n; i += 2 * run(rng))  // runs of zeros, some across part boundaries
    std::fill_n(zero_runs.begin() + i, std::min<std::size_t>(run(rng), n - i), 0);
  for (std::size_t p = 1 << 16; p < n; p += 1 << 17) zero_runs[p] = zero_runs[p - 1] = 0;
  // Half-waves of one level but random magnitudes, sign from the period.
  const auto square = [&](std::size_t half_period) {
    return make([&, half_period](std::size_t i) {
      const int m = positive(rng);
      return (i / half_period) % 2 ? -m : m;
    });
  };
  struct Case {
    const char* what;
    std::vector<int16_t> x;
    double d;
  } cases[] = {
      {"full-range noise, compressed", make([&](std::size_t) { return full(rng); }), 0.5},
      {"full-range noise, expanded until it wraps", make([&](std::size_t) { return full(rng); }),
       9},
      {"quiet noise, strongest compression", make([&](std::size_t) { return full(rng) / 4096; }),
       0.01},
      {"full scale", make([](std::size_t i) { return i % 3 ? 32767 : -32768; }), 3},
      {"no zero crossing at all", make([&](std::size_t) { return positive(rng); }), 0.7},
      {"half-waves longer than a part", square(100003), 2},
      {"half-waves of exactly a part", square(1 << 16), 0.3},
      {"runs of zeros", zero_runs, 5},
      {"alternating at the Nyquist rate",
       make([](std::size_t i) { return i % 2 ? -32768 : 32767; }), 9},
      {"silence", std::vector<int16_t>(n), 0.5},
  };
  std::size_t compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int16_t> expected = c.x;
    const int64_t expected_wrapped = ApplyDynamicsPlain(expected, c.d);
    test::OnEveryPath([&](simd::Path) {
      for (unsigned threads : {1u, 2u, 3u, 8u}) {
        const threads::ScopedCount count(threads);
        std::vector<int16_t> y = c.x;
        const int64_t wrapped = ApplyDynamics(y, c.d);
        ASSERT_EQ(y, expected) << threads << " threads";
        ASSERT_EQ(wrapped, expected_wrapped) << threads << " threads";
        compared += y.size();
      }
    });
  }
  std::printf("    %zu samples compared with the plain pass\n", compared);
  // Without work memory for the boundaries the span is done on the calling thread.
  const threads::ScopedCount count(8);
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  SetMemoryLimit(live);
  std::vector<int16_t> y = cases[1].x, expected = cases[1].x;
  const int64_t wrapped = ApplyDynamics(y, cases[1].d);
  SetMemoryLimit(saved);
  EXPECT_EQ(wrapped, ApplyDynamicsPlain(expected, cases[1].d));
  EXPECT_EQ(y, expected);
}

}  // namespace
}  // namespace ondul::fx
