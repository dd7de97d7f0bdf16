// Speed of the editors and generators on 10 minutes of 44100 Hz audio, with
// memcpy and memset as the reference for copy, mix, mute and the levels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/threads.h"
#include "edit/copy_samples.h"
#include "edit/mute_revert.h"
#include "edit/noise.h"
#include "edit/probes.h"
#include "edit/sample_stats.h"
#include "edit/tones.h"

namespace {

using namespace ondul::edit;

// Signed 32-bit, so products with the iteration count or with a sample index are widened to 64
// bits before they are formed.
constexpr int32_t kSamples = 26'460'000;  // 600 s at 44100 Hz
// Zeroed room past the last sample of both buffers. The sine and sweep generators are handed the
// whole destination vector, slack included, while the other passes are bounded to kSamples.
constexpr std::size_t kSlack = 16384;

struct Tracs {
  std::vector<int16_t> source = std::vector<int16_t>(kSamples + kSlack);
  std::vector<int16_t> destination = std::vector<int16_t>(kSamples + kSlack);
  Tracs() {
    // The remainder runs from 0 to 4000, so a sample stays within 14000 either way and the cast
    // cannot overflow. For i = 1, 751.9 + 3918 - 2000 is stored as 2669. The product is taken in
    // 64 bits because i * 7919 outgrows 32 bits long before the last sample.
    for (int32_t i = 0; i < kSamples; ++i)
      source[i] =
          static_cast<int16_t>(12000 * std::sin(i * 0.0627) + (int64_t{i} * 7919) % 4001 - 2000);
  }
};

// Built on the first call, which each benchmark makes before its timed loop, so filling the source
// is not timed. All benchmarks then share the two buffers, and each finds them as the previous one
// left them.
Tracs& Audio() {
  static Tracs tracs;
  return tracs;
}

void Done(benchmark::State& state) {
  // Call this after the loop, when the iteration count is final. The product needs 64 bits: 82
  // iterations already pass the 32-bit limit.
  state.SetItemsProcessed(int64_t{state.iterations()} * kSamples);
}

void Copy(benchmark::State& state, CopySettings settings) {
  Tracs& t = Audio();
  for (auto _ : state) {
    CopySamples(t.source.data(), t.destination.data(), kSamples, settings);
    // Makes the buffer's address escape, so the compiler cannot drop the stores into it as unused.
    benchmark::DoNotOptimize(t.destination.data());
  }
  Done(state);
}

void BM_Copy(benchmark::State& s) { Copy(s, {}); }
void BM_Mix(benchmark::State& s) { Copy(s, {1, 1, Envelope::kCost, CopyType::kMix, nullptr}); }
// Both ends are 0.5, where the fades below go from 1 to 0.
void BM_Gain(benchmark::State& s) {
  Copy(s, {0.5, 0.5, Envelope::kLin, CopyType::kNoMix, nullptr});
}
void BM_FadeLin(benchmark::State& s) { Copy(s, {1, 0, Envelope::kLin, CopyType::kNoMix, nullptr}); }
void BM_FadeLog(benchmark::State& s) { Copy(s, {1, 0, Envelope::kLog, CopyType::kNoMix, nullptr}); }
// A fade mixed into the destination, whose sums can wrap and are counted.
void BM_FadeMix(benchmark::State& s) { Copy(s, {1, 0, Envelope::kLin, CopyType::kMix, nullptr}); }

void BM_Memcpy(benchmark::State& state) {
  Tracs& t = Audio();
  for (auto _ : state) {
    // Two bytes a sample, 52,920,000 in all, leaving the slack out.
    std::memcpy(t.destination.data(), t.source.data(), 2 * std::size_t{kSamples});
    benchmark::DoNotOptimize(t.destination.data());
  }
  Done(state);
}

void BM_Mute(benchmark::State& state) {
  Tracs& t = Audio();
  for (auto _ : state) {
    MuteSamples({t.destination.data(), std::size_t{kSamples}});
    benchmark::DoNotOptimize(t.destination.data());
  }
  Done(state);
}

void BM_Memset(benchmark::State& state) {
  Tracs& t = Audio();
  for (auto _ : state) {
    std::memset(t.destination.data(), 0, 2 * std::size_t{kSamples});
    benchmark::DoNotOptimize(t.destination.data());
  }
  Done(state);
}

void BM_Revert(benchmark::State& state) {
  Tracs& t = Audio();
  for (auto _ : state) {
    // Works in place on the shared source, so an odd number of iterations leaves it reversed for
    // the benchmarks that follow. The set of sample values, and so the peak, stays the same.
    ReverseSamples({t.source.data(), std::size_t{kSamples}});
    benchmark::DoNotOptimize(t.source.data());
  }
  Done(state);
}

void BM_Peak(benchmark::State& state) {
  Tracs& t = Audio();
  for (auto _ : state)
    benchmark::DoNotOptimize(LargestMagnitude({t.source.data(), std::size_t{kSamples}}));
  Done(state);
}

// The source stays within 14000, well below the limit of 32767, so the search cannot stop early.
void BM_Seek(benchmark::State& state) {  // a limit nothing exceeds: the whole run
  Tracs& t = Audio();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        PositionAfterFirstAbove({t.source.data(), std::size_t{kSamples}}, 32767));
  Done(state);
}

// The levels of WavStats in one pass, against a memcpy of the same bytes.
void BM_Stats(benchmark::State& state) {
  Tracs& t = Audio();
  for (auto _ : state)
    benchmark::DoNotOptimize(MeasureStats({t.source.data(), std::size_t{kSamples}}));
  Done(state);
}

void BM_SinOsc(benchmark::State& state) {
  Tracs& t = Audio();
  int64_t wrapped = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(SineTone(t.destination, kSamples, 1000, 0.5, nullptr, wrapped));
  Done(state);
}

void BM_TestOsc(benchmark::State& state) {
  Tracs& t = Audio();
  int64_t wrapped = 0;
  for (auto _ : state) benchmark::DoNotOptimize(TestSweep(t.destination, kSamples, 0.5, wrapped));
  Done(state);
}

void BM_SinOscOneThread(benchmark::State& state) {
  // Must be a named object: it holds the count at one until the function returns, and a temporary
  // would end before the benchmark ran.
  const ondul::threads::ScopedCount one(1);
  BM_SinOsc(state);
}

void BM_TestOscOneThread(benchmark::State& state) {
  const ondul::threads::ScopedCount one(1);
  BM_TestOsc(state);
}

void BM_WhiteNoise(benchmark::State& state) {
  Tracs& t = Audio();
  // Constructed outside the loop, so its set-up is not timed.
  Random random;
  for (auto _ : state) {
    WhiteNoise({t.destination.data(), std::size_t{kSamples}}, 0.5, random);
    benchmark::DoNotOptimize(t.destination.data());
  }
  Done(state);
}

void BM_PinkNoise(benchmark::State& state) {
  Tracs& t = Audio();
  Random random;
  for (auto _ : state) {
    PinkNoise({t.destination.data(), std::size_t{kSamples}}, 0.1, random);
    benchmark::DoNotOptimize(t.destination.data());
  }
  Done(state);
}

// Benchmarks run in the order registered here by default, which matters because they share
// buffers: BM_Mix starts on what BM_Copy left in the destination.
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeLin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Revert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SinOsc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestOsc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SinOscOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestOscOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhiteNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinkNoise)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which reads the library's flags. Filtering benchmarks changes what the remaining
// ones find in the buffers: BM_Mix run alone starts on a zeroed destination.
BENCHMARK_MAIN();
