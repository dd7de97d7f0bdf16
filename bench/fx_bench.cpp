// Speed of the filters and effects on 10 minutes of 44100 Hz audio, and of
// the reverb against the arithmetic it cannot avoid: n x 256 multiply-adds,
// and against the machine's peak of multiply-adds, on one core and on all.
// The samples are those of the file named by ONDUL_FX_BENCH_INPUT (raw
// signed 16-bit, as bench/fx.sh makes it for SoX too), else a tone and noise.
// The kernels take as many threads as a call takes here (threads::Count());
// a name ending in OneThread runs on the calling thread alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/simd.h"
#include "core/threads.h"
#include "edit/copy_samples.h"
#include "fx/echo.h"
#include "fx/filters.h"
#include "fx/level.h"
#include "fx/product.h"
#include "fx/reverb.h"

namespace {

using namespace ondul::fx;

constexpr std::size_t kSamples = 26'460'000;  // 600 s at 44100 Hz

struct Audio {
  std::vector<int16_t> input = std::vector<int16_t>(kSamples);
  std::vector<int16_t> other = std::vector<int16_t>(kSamples);
  std::vector<int16_t> work = std::vector<int16_t>(kSamples);
  Audio() {
    std::size_t read = 0;
    if (const char* name = std::getenv("ONDUL_FX_BENCH_INPUT")) {
      if (std::FILE* f = std::fopen(name, "rb")) {
        read = std::fread(input.data(), sizeof(int16_t), kSamples, f);
        std::fclose(f);
      }
    }
    for (std::size_t i = read; i < kSamples; ++i)
      input[i] = static_cast<int16_t>(12000 * std::sin(i * 0.0627) + (i * 7919) % 4001 - 2000);
    for (std::size_t i = 0; i < kSamples; ++i)
      other[i] = static_cast<int16_t>(16000 * std::sin(i * 0.0213));
  }
};

Audio& Samples() {
  static Audio audio;
  return audio;
}

// Runs an in-place pass on a fresh copy of the input each iteration.
template <typename Pass>
void InPlace(benchmark::State& state, Pass pass) {
  Audio& a = Samples();
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(a.work.data(), a.input.data(), kSamples * sizeof(int16_t));
    state.ResumeTiming();
    pass(std::span<int16_t>(a.work));
    benchmark::DoNotOptimize(a.work.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}

// 256 reflections over about 0.2 s, decaying; amplitudes in single
// precision, as WavReverb reads them from a stem (bench/job.rexx sets the same).
std::vector<Tap> ReverbTaps() {
  std::vector<Tap> taps;
  for (int i = 1; i <= 256; ++i)
    taps.push_back(
        {37 * i + 11 * (i % 7), static_cast<float>((i % 2 ? 0.05 : -0.05) * std::pow(0.985, i))});
  return taps;
}

void BM_FilterBand(benchmark::State& s) {
  const Resonator z = DesignResonator(1000, 100);
  InPlace(s, [&](std::span<int16_t> x) { FilterBand(x, z, 1.0); });
}
void BM_FilterHigh(benchmark::State& s) {
  InPlace(s, [](std::span<int16_t> x) { FilterHigh(x, 1000, 1.0); });
}
void BM_FilterLow(benchmark::State& s) {
  InPlace(s, [](std::span<int16_t> x) { FilterLow(x, 1000, 1.0); });
}
void BM_Eco(benchmark::State& s) {  // 1000 ms
  InPlace(s, [](std::span<int16_t> x) { ApplyEcho(x, 44100, 0.3); });
}
// Louder than the samples can hold: these store wrapped samples, and count them.
void BM_EcoLoud(benchmark::State& s) {
  InPlace(s, [](std::span<int16_t> x) { ApplyEcho(x, 44100, 1.5); });
}
void BM_FilterLowInverted(benchmark::State& s) {
  InPlace(s, [](std::span<int16_t> x) { FilterLow(x, 1000, -0.5); });
}

void BM_Dyn(benchmark::State& s) {
  InPlace(s, [](std::span<int16_t> x) { ApplyDynamics(x, 0.5); });
}
void BM_DynOneThread(benchmark::State& s) {
  const ondul::threads::ScopedCount one(1);
  BM_Dyn(s);
}
void BM_Avg(benchmark::State& s) {
  InPlace(s, [](std::span<int16_t> x) { benchmark::DoNotOptimize(MeasureMeans(x)); });
}
void BM_AvgShift(benchmark::State& s) {
  InPlace(s, [](std::span<int16_t> x) {
    ShiftSamples(x, OffsetToTarget(MeasureMeans(x).signed_mean, 0.0));
  });
}
void BM_Conv(benchmark::State& s) {
  Audio& a = Samples();
  InPlace(s, [&](std::span<int16_t> x) { MultiplySpans(x.data(), a.other.data(), x.size()); });
}

void BM_Reverb256(benchmark::State& s) {
  const std::vector<Tap> taps = ReverbTaps();
  InPlace(s, [&](std::span<int16_t> x) { ApplyReverb(x, taps); });
}
void BM_Reverb256OneThread(benchmark::State& s) {
  const ondul::threads::ScopedCount one(1);
  BM_Reverb256(s);
}

// Taps a hundred times as loud: nearly every chunk wraps and takes the exact path.
void BM_Reverb256Wrapping(benchmark::State& s) {
  std::vector<Tap> taps = ReverbTaps();
  for (Tap& t : taps) t.amplitude *= 100;
  InPlace(s, [&](std::span<int16_t> x) { ApplyReverb(x, taps); });
}
void BM_Reverb256WrappingOneThread(benchmark::State& s) {
  const ondul::threads::ScopedCount one(1);
  BM_Reverb256Wrapping(s);
}

// The same 256 products summed in double, a block of outputs at a time, with
// no conversion between taps: the floor under any exact reverb. Compiled for
// the same instructions as the reverb's own vector path, fused where that is.
struct MultiplyAdds {
  static constexpr bool kAvx512 = true;  // as the reverb
  template <class Isa>
  [[gnu::always_inline]] static void Run(std::span<int16_t> x, const std::vector<Tap>& taps) {
    constexpr std::size_t kBlock = 1024;
    double v[kBlock];
    for (std::size_t end = x.size(); end > 0;) {
      const std::size_t start = end > kBlock ? end - kBlock : 0, count = end - start;
      for (std::size_t j = 0; j < count; ++j) v[j] = x[start + j];
      for (std::size_t t = taps.size(); t-- > 0;) {
        const std::size_t d = static_cast<std::size_t>(taps[t].delay);
        const std::size_t first = d > start ? d - start : 0;
        if (first >= count) continue;
        const int16_t* src = x.data() + (start + first - d);
        const double amplitude = taps[t].amplitude;
        for (std::size_t j = first; j < count; ++j) {
          if constexpr (Isa::kFused)
            v[j] = std::fma(amplitude, src[j - first], v[j]);
          else
            v[j] += amplitude * src[j - first];
        }
      }
      for (std::size_t j = 0; j < count; ++j)
        x[start + j] = static_cast<int16_t>(static_cast<int32_t>(v[j]));
      end = start;
    }
  }
};

void BM_MultiplyAdds256(benchmark::State& s) {
  const std::vector<Tap> taps = ReverbTaps();
  using Sig = void(std::span<int16_t>, const std::vector<Tap>&);
  const auto pass =
      ondul::simd::Pick<MultiplyAdds>(ondul::simd::Forms<MultiplyAdds, Sig>::OnBaseline);
  InPlace(s, [&](std::span<int16_t> x) { pass(x, taps); });
}

// The copy kernel (WavCopyTrac NOMIX) on the same samples, the yardstick of
// the low-pass.
void BM_CopyTrac(benchmark::State& state) {
  Audio& a = Samples();
  for (auto _ : state) {
    ondul::edit::CopySamples(a.input.data(), a.work.data(), static_cast<int32_t>(kSamples), {});
    benchmark::DoNotOptimize(a.work.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}

// The machine's peak of double multiply-adds: independent chains of fused
// multiply-adds in registers, as wide as the vectors (on a path without
// FMA, a product and a sum each), on one core and on one thread for each
// processor a call may use. Items are multiply-adds (one per lane).
constexpr int64_t kPeakRounds = 1 << 24;
constexpr int kPeakChains = 12;
struct Peak {
  template <class Isa>
  [[gnu::always_inline]] static double Run(double seed) {
    using F64 = typename Isa::F64;
    F64 acc[kPeakChains], a, b;
    for (int l = 0; l < Isa::kDoubles; ++l) {
      a[l] = 0.999999 + seed * l;
      b[l] = 1e-9 * l;
    }
    for (int c = 0; c < kPeakChains; ++c) acc[c] = a * c;
    for (int64_t r = 0; r < kPeakRounds; ++r)
#pragma GCC unroll 12  // every chain in a register of its own
      for (int c = 0; c < kPeakChains; ++c) {
        if constexpr (Isa::kFused)
          acc[c] = ondul::simd::Fma<Isa>(acc[c], a, b);
        else
          acc[c] = acc[c] * a + b;
      }
    double sum = 0;
    for (int c = 0; c < kPeakChains; ++c)
      for (int l = 0; l < Isa::kDoubles; ++l) sum += acc[c][l];
    return sum;
  }
};

// Runs the loop on the given number of threads at once (one a processor).
void PeakOn(benchmark::State& state, double (*loop)(double), int lanes, unsigned threads) {
  for (auto _ : state) {
    std::vector<std::thread> others;
    for (unsigned t = 1; t < threads; ++t)
      others.emplace_back([loop, t] { benchmark::DoNotOptimize(loop(1e-12 * t)); });
    benchmark::DoNotOptimize(loop(1e-12));
    for (std::thread& other : others) other.join();
  }
  state.SetItemsProcessed(state.iterations() * kPeakRounds * kPeakChains * lanes * threads);
  state.counters["threads"] = threads;
}

// The loop of the SIMD layer's path at or below the one given (the
// library's own forms, each compiled for its instructions), with its lanes.
using PeakForms = ondul::simd::Forms<Peak, double(double)>;
struct PeakLoop {
  double (*loop)(double);
  int lanes;
};
PeakLoop PeakUpTo(ondul::simd::Path path) {
  const ondul::simd::ScopedPath taken(path);
  switch (ondul::simd::Active()) {
#if defined(ONDUL_SIMD_AVX2)
    case ondul::simd::Path::kAvx512: return {PeakForms::OnAvx512, 8};
    case ondul::simd::Path::kAvx2: return {PeakForms::OnAvx2, 4};
#endif
    default: return {PeakForms::OnBaseline, 2};
  }
}

// The AVX2 rows (or the baseline's, without AVX2), and AVX-512's.
void PeakRow(benchmark::State& state, ondul::simd::Path path, bool all_cores) {
  const PeakLoop peak = PeakUpTo(path);
  if (path == ondul::simd::Path::kAvx512 && peak.lanes != 8)
    return state.SkipWithError("no AVX-512");
  PeakOn(state, peak.loop, peak.lanes, all_cores ? ondul::threads::Count() : 1);
}
void BM_FmaPeak(benchmark::State& state) { PeakRow(state, ondul::simd::Path::kAvx2, false); }
void BM_FmaPeakAllCores(benchmark::State& state) { PeakRow(state, ondul::simd::Path::kAvx2, true); }
void BM_FmaPeakAvx512(benchmark::State& state) {
  PeakRow(state, ondul::simd::Path::kAvx512, false);
}
void BM_FmaPeakAvx512AllCores(benchmark::State& state) {
  PeakRow(state, ondul::simd::Path::kAvx512, true);
}

BENCHMARK(BM_CopyTrac)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmaPeak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmaPeakAllCores)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmaPeakAvx512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmaPeakAvx512AllCores)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterBand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterHigh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eco)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcoLoud)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLowInverted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dyn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Avg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AvgShift)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Conv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reverb256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reverb256OneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reverb256Wrapping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reverb256WrappingOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyAdds256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
