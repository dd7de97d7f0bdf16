// Each vectorised kernel against its plain version, one sample at a time,
// on random audio of many levels and lengths, on every SIMD path this
// processor has: every sample must be equal, and so must the counts of the
// samples stored wrapped. The comparisons are counted and printed, for the
// record, with the samples counted as wrapped.
#include <cmath>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "edit/copy_samples.h"
#include "edit/sample_stats.h"
#include "fx/echo.h"
#include "fx/filters.h"
#include "fx/level.h"
#include "fx/product.h"
#include "support/paths.h"

namespace ondul {
namespace {

using Samples = std::vector<int16_t>;

// Uniform noise of a given peak; with short runs of zeros and of one sign
// (as loud as full scale, as quiet as 1) mixed in, for the dynamics.
Samples Audio(std::size_t n, int peak, std::mt19937& rng) {
  std::uniform_int_distribution<int> sample(-peak, peak), kind(0, 15), length(1, 200);
  Samples x(n);
  for (std::size_t i = 0; i < n;) {
    const int k = kind(rng);
    const std::size_t run = std::min<std::size_t>(length(rng), n - i);
    for (std::size_t j = 0; j < run; ++j, ++i) {
      if (k == 0)
        x[i] = 0;
      else if (k == 1)
        x[i] = static_cast<int16_t>(1 + std::abs(sample(rng)) % 3);
      else if (k == 2)
        x[i] = static_cast<int16_t>(-32768 + j % 5);
      else
        x[i] = static_cast<int16_t>(sample(rng));
    }
  }
  return x;
}

struct Tally {
  const char* kernel;
  std::size_t compared = 0, differing = 0, paths = 0;
  int64_t wrapped = 0;
  void Add(const Samples& fast, const Samples& plain) {
    compared += plain.size();
    for (std::size_t i = 0; i < plain.size(); ++i) differing += fast[i] != plain[i];
  }
  // The samples and the counts of both, which must be equal.
  void Add(const Samples& fast, const Samples& plain, int64_t fast_wrapped, int64_t plain_wrapped) {
    Add(fast, plain);
    EXPECT_EQ(fast_wrapped, plain_wrapped) << kernel;
    wrapped += plain_wrapped;
  }
  ~Tally() {
    std::printf("[ tally    ] %s: %zu samples compared on %zu paths, %zu differ, %lld wrapped\n",
                kernel, compared, paths, differing, static_cast<long long>(wrapped));
  }
};

// Around the steps of every path: 2 to 64 samples a step, the low-pass's
// first step at 5 vectors (40 samples of 8 doubles on AVX-512).
constexpr std::size_t kLengths[] = {1,  3,  7,  8,  9,  15,   16,   17,
                                    20, 33, 40, 41, 65, 1000, 4099, 100003};
constexpr int kPeaks[] = {1, 100, 3000, 32767};

TEST(VectorKernels, LowPassEqualsPlain) {
  std::mt19937 rng(21);
  Tally tally{"WavFilterLow"};
  test::OnEveryPath([&](simd::Path) {
    ++tally.paths;
    for (const std::size_t n : kLengths)
      for (const int peak : kPeaks) {
        const Samples x = Audio(n, peak, rng);
        for (const double limit : {1.0, 1000.0, 22050.0})
          for (const double a : {1.0, 0.0, 0.5, -1.0, double{-0.3f}, double{0.999f}}) {
            Samples fast = x, plain = x;
            const int64_t wrapped = fx::FilterLow(fast, limit, a);
            tally.Add(fast, plain, wrapped, fx::FilterLowPlain(plain, limit, a));
            ASSERT_EQ(fast, plain) << "n " << n << " limit " << limit << " a " << a;
          }
      }
  });
  EXPECT_EQ(tally.differing, 0u);
}

TEST(VectorKernels, EchoEqualsPlain) {
  std::mt19937 rng(26);
  Tally tally{"WavEco"};
  test::OnEveryPath([&](simd::Path) {
    ++tally.paths;
    for (const std::size_t n : kLengths)
      for (const int peak : {100, 32767}) {
        const Samples x = Audio(n, peak, rng);
        for (const std::size_t delay : {1ul, 7ul, 8ul, 9ul, 333ul, n})
          for (const double a : {0.5, -1.0, 9.0, -9.0, double{-2.7f}}) {
            if (delay > n) continue;
            Samples fast = x, plain = x;
            const int64_t wrapped = fx::ApplyEcho(fast, delay, a);
            tally.Add(fast, plain, wrapped, fx::ApplyEchoPlain(plain, delay, a));
            ASSERT_EQ(fast, plain) << "n " << n << " delay " << delay << " a " << a;
          }
      }
  });
  EXPECT_EQ(tally.differing, 0u);
}

// Every sample value once, through amplitudes whose products leave the
// range at edges the rounding decides, and amplitudes that keep none.
TEST(VectorKernels, EchoCountsEverySampleValueAsPlain) {
  Samples x(1 << 17);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<int16_t>(i);
  const double amplitudes[] = {1.5,
                               -1.5,
                               std::nextafter(1.0, 2.0),
                               -1.0,
                               32768.0 / 21846.0,
                               std::nextafter(32768.0 / 21846.0, 0.0),
                               -32769.0 / 21846.0,
                               3.0,
                               65536.0,
                               -1e9,
                               0x1p31,
                               1e300,
                               INFINITY,
                               -INFINITY,
                               NAN};
  test::OnEveryPath([&](simd::Path) {
    for (const double a : amplitudes) {
      Samples fast = x, plain = x;
      const int64_t wrapped = fx::ApplyEcho(fast, 1 << 16, a);
      ASSERT_EQ(wrapped, fx::ApplyEchoPlain(plain, 1 << 16, a)) << "amplitude " << a;
      ASSERT_EQ(fast, plain) << "amplitude " << a;
    }
  });
}

// Runs long enough (2^21 samples) that the counts in 16-bit lanes are
// carried many times, every sample wrapped: each count must be the run's.
TEST(VectorKernels, LongRunsCountEveryWrap) {
  using edit::CopySettings, edit::CopyType, edit::Envelope;
  constexpr std::size_t n = std::size_t{1} << 21;
  const Samples loud(n, 30000);
  const std::pair<const char*, int64_t (*)(Samples&)> kernels[] = {
      {"echo", [](Samples& x) { return fx::ApplyEcho(x, n / 2, 1.5); }},
      {"shift", [](Samples& x) { return fx::ShiftSamples(x, 10000); }},
      {"low-pass", [](Samples& x) { return fx::FilterLow(x, 1000, -1.0); }},
      {"mix",
       [](Samples& x) {
         return edit::CopySamples(Samples(n, 30000).data(), x.data(), n,
                                  CopySettings{1, 1, Envelope::kCost, CopyType::kMix, nullptr});
       }},
      {"inverted mix",
       [](Samples& x) {
         return edit::CopySamples(Samples(n, -30000).data(), x.data(), n,
                                  CopySettings{1, 1, Envelope::kCost, CopyType::kInvMix, nullptr});
       }},
      {"fade mixed",
       [](Samples& x) {
         return edit::CopySamples(Samples(n, 30000).data(), x.data(), n,
                                  CopySettings{1.0, 0.99, Envelope::kLin, CopyType::kMix, nullptr});
       }},
  };
  test::OnEveryPath([&](simd::Path) {
    for (const auto& [name, kernel] : kernels) {
      Samples x = loud;
      const int64_t expected = std::string_view(name) == "echo" ? int64_t{n / 2} : int64_t{n};
      EXPECT_EQ(kernel(x), expected) << name;
    }
  });
}

TEST(VectorKernels, MeansAndShiftEqualPlain) {
  std::mt19937 rng(22);
  Tally tally{"WavAvg"};
  test::OnEveryPath([&](simd::Path) {
    ++tally.paths;
    for (const std::size_t n : kLengths)
      for (const int peak : kPeaks) {
        Samples x = Audio(n, peak, rng);
        if (n == 100003) std::fill(x.begin(), x.begin() + 70000, int16_t{-32768});  // long sums
        const fx::Means fast = fx::MeasureMeans(x), plain = fx::MeasureMeansPlain(x);
        ASSERT_EQ(fast.signed_mean, plain.signed_mean);
        ASSERT_EQ(fast.magnitude_mean, plain.magnitude_mean);
        for (const int32_t offset : {1, -32768, 70000, INT32_MIN, 0, 32767, -65535, 65536}) {
          Samples shifted = x, expected = x;
          const int64_t wrapped = fx::ShiftSamples(shifted, offset);
          tally.Add(shifted, expected, wrapped, fx::ShiftSamplesPlain(expected, offset));
          ASSERT_EQ(shifted, expected);
        }
      }
  });
  EXPECT_EQ(tally.differing, 0u);
}

// Every start within a vector, every tail, and runs long enough to carry
// several blocks of lanes: at full scale of both signs (the largest sums
// and squares) and mixed.
TEST(VectorKernels, StatsEqualPlain) {
  std::mt19937 rng(26);
  Tally tally{"WavStats"};
  const std::size_t long_run = 3 * (std::size_t{1} << 18) + 21;
  Samples all_low(long_run, int16_t{-32768}), extremes(long_run);
  for (std::size_t i = 0; i < long_run; ++i) extremes[i] = i % 3 ? int16_t{-32768} : int16_t{32767};
  test::OnEveryPath([&](simd::Path) {
    ++tally.paths;
    const auto check = [&](std::span<const int16_t> x) {
      tally.compared += x.size();
      const edit::SampleStats fast = edit::MeasureStats(x), plain = edit::MeasureStatsPlain(x);
      tally.differing += !(fast == plain);
      ASSERT_EQ(fast, plain) << "n " << x.size();
    };
    for (const std::size_t n : kLengths)
      for (const int peak : kPeaks) {
        const Samples x = Audio(n + 16, peak, rng);
        for (std::size_t start = 0; start < 16; start += n < 100 ? 1 : 5)
          check(std::span<const int16_t>(x).subspan(start, n));
      }
    check(all_low);
    check(extremes);
    check(Audio(long_run, 32767, rng));
  });
  EXPECT_EQ(tally.differing, 0u);
  // The exact sums themselves, where a wrapped lane would show.
  const edit::SampleStats low = edit::MeasureStats(all_low);
  EXPECT_EQ(low.sum, -32768 * static_cast<int64_t>(long_run));
  EXPECT_EQ(low.sum_of_squares, (uint64_t{1} << 30) * long_run);
  EXPECT_EQ(low.full_scale, static_cast<int64_t>(long_run));
  EXPECT_EQ(low.min, -32768);
  EXPECT_EQ(low.max, -32768);
}

// Factors across the whole range, 1 among them (gains within an ulp of 1,
// products next to every whole number), and 0.011 (gains beyond 64 bits).
TEST(VectorKernels, DynamicsEqualPlain) {
  std::mt19937 rng(23);
  Tally tally{"WavDyn"};
  test::OnEveryPath([&](simd::Path) {
    ++tally.paths;
    for (const std::size_t n : kLengths)
      for (const int peak : kPeaks) {
        Samples x = Audio(n, peak, rng);
        if (n == 100003)  // half-waves of 5000 samples, longer than a block of the vector pass
          for (std::size_t i = 0; i < 50000; ++i)
            x[i] = static_cast<int16_t>(std::lround(peak * std::sin(i * 3.14159265358979 / 5000)));
        for (const double d : {0.5, 2.0, 1.0, 0.011, 0.02, double{0.37f}, 9.0, 1.0001}) {
          Samples fast = x, plain = x;
          const int64_t wrapped = fx::ApplyDynamics(fast, d);
          tally.Add(fast, plain, wrapped, fx::ApplyDynamicsPlain(plain, d));
          ASSERT_EQ(fast, plain) << "n " << n << " peak " << peak << " d " << d;
        }
      }
  });
  EXPECT_EQ(tally.differing, 0u);
}

TEST(VectorKernels, ProductEqualsPlainOverlapsIncluded) {
  std::mt19937 rng(24);
  Tally tally{"WavConv"};
  test::OnEveryPath([&](simd::Path) {
    ++tally.paths;
    for (const std::size_t n : kLengths)
      for (const int peak : kPeaks) {
        const Samples a = Audio(n + 40, peak, rng), b = Audio(n, 32767, rng);
        Samples fast = a, plain = a;
        const int64_t wrapped = fx::MultiplySpans(fast.data(), b.data(), n);
        tally.Add(fast, plain, wrapped, fx::MultiplySpansPlain(plain.data(), b.data(), n));
        ASSERT_EQ(fast, plain);
        for (int shift = -20; shift <= 20;
             ++shift) {  // the second span shift samples after the first
          if (n > 4099) continue;
          Samples f = a, p = a;
          const std::size_t first = shift < 0 ? 20 : 0, second = first + shift;
          const int64_t wrapped = fx::MultiplySpans(f.data() + first, f.data() + second, n);
          tally.Add(f, p, wrapped, fx::MultiplySpansPlain(p.data() + first, p.data() + second, n));
          ASSERT_EQ(f, p) << "n " << n << " shift " << shift;
        }
      }
  });
  EXPECT_EQ(tally.differing, 0u);
}

// Fades that cross zero and many binades of the running gain, steps that
// are exact and that round, constant gains, every type of copy; and gain 1,
// the 16-bit sums, differences and negations.
TEST(VectorKernels, EnvelopesEqualPlain) {
  using edit::CopySettings, edit::CopyType, edit::Envelope;
  std::mt19937 rng(25);
  Tally tally{"WavCopyTrac"};
  test::OnEveryPath([&](simd::Path) {
    ++tally.paths;
    const double ends[][2] = {{1, 0},     {0, 1},      {-9, 9}, {9, -9}, {0.5, 0.5}, {0.25, 0.75},
                              {1, 0.999}, {-0.3, 2.7}, {2, 2},  {0, 0},  {1, 1}};
    for (const std::size_t n : {40ul, 100ul, 4099ul, 100003ul, 1000000ul})
      for (const auto& end : ends)
        for (const Envelope envelope : {Envelope::kLin, Envelope::kLog})
          for (const CopyType type :
               {CopyType::kNoMix, CopyType::kMix, CopyType::kInvMix, CopyType::kInvNoMix}) {
            if (n == 1000000 && &end - ends >= 2) continue;  // long fades: the first two
            const Samples source = Audio(n, 32767, rng), destination = Audio(n, 20000, rng);
            const CopySettings settings{end[0], end[1], envelope, type, nullptr};
            Samples fast = destination, plain = destination;
            const int32_t count = static_cast<int32_t>(n);
            const int64_t wrapped = edit::CopySamples(source.data(), fast.data(), count, settings);
            tally.Add(fast, plain, wrapped,
                      edit::CopySamplesPlain(source.data(), plain.data(), count, settings));
            ASSERT_EQ(fast, plain) << "n " << n << " from " << end[0] << " to " << end[1];
            // In place, and with the destination some samples below or above
            // the source within one trac.
            for (const std::ptrdiff_t shift : {0, -1, -5, -8, -13, 1, 3, 8}) {
              if (n > 4099) break;
              Samples one = source, other = source;
              const std::size_t from = 16, to = from + shift, count2 = n - 32;
              const int64_t wrapped = edit::CopySamples(one.data() + from, one.data() + to,
                                                        static_cast<int32_t>(count2), settings);
              tally.Add(one, other, wrapped,
                        edit::CopySamplesPlain(other.data() + from, other.data() + to,
                                               static_cast<int32_t>(count2), settings));
              ASSERT_EQ(one, other) << "n " << n << " shift " << shift;
            }
          }
  });
  EXPECT_EQ(tally.differing, 0u);
}

}  // namespace
}  // namespace ondul
