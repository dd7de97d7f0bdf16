// Speed of the spectrum analysis in memory, for each layout: the transform
// of its block alone, and the whole analysis (transform, magnitudes, band
// walk, every element handed to a receiver that keeps nothing), with the
// memory of each call obtained and released in the call as WavAnalyze does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "spectral/band_layouts.h"
#include "spectral/real_fft.h"
#include "spectral/spectrum_analysis.h"

namespace {

using namespace ondul::spectral;

constexpr std::size_t kLongest = 65536;

// Two tones and a little noise, at most half of full scale.
const std::vector<int16_t>& Block() {
  static const std::vector<int16_t> block = [] {
    std::vector<int16_t> b(kLongest);
    uint32_t r = 1;
    for (std::size_t i = 0; i < kLongest; ++i) {
      r = r * 69069 + 5;
      b[i] = static_cast<int16_t>(8000 * std::sin(i * 0.0627) + 4000 * std::sin(i * 0.41) +
                                  static_cast<int>((r >> 16) % 2001) - 1000);
    }
    return b;
  }();
  return block;
}

struct Discard final : ElementSink {
  bool Write(int32_t index, double value, double position) override {
    benchmark::DoNotOptimize(index);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(position);
    return true;
  }
};

void BM_Analyze(benchmark::State& state) {
  const BandLayout& layout = LayoutNumber(static_cast<int>(state.range(0)));
  state.SetLabel(layout.keyword);
  Discard sink;
  for (auto _ : state) benchmark::DoNotOptimize(AnalyzeSpectrum(Block(), layout, sink));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * layout.n);
}
BENCHMARK(BM_Analyze)->DenseRange(0, kLayoutCount - 1)->Unit(benchmark::kMicrosecond);

// The transform alone, on a prepared plan, for the four lengths.
void BM_Transform(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  RealFftPlan plan;
  if (plan.FftPrepare(static_cast<int32_t>(n)) != FftPrepareStatus::kReady) {
    state.SkipWithError("no memory for the tables");
    return;
  }
  std::vector<double> buffer(n);
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) buffer[i] = Block()[i];
    plan.FftTransform(buffer.data());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_Transform)->RangeMultiplier(2)->Range(8192, 65536)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
