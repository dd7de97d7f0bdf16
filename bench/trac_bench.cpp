// Trac memory in the process: allocating and muting a 10-minute trac (the
// first touch of every page of it), the allocation alone, and 2,000
// allocations with and without 20,000 tracs live. Page faults per iteration
// are counted beside the time. Built against the registry's plain interface
// (Allocate, Locate, Release), so that the same file measures older builds.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <vector>

#include "edit/mute_revert.h"
#include "trac/sample_space.h"

namespace {

using namespace ondul;

constexpr uint32_t kSamples = 26'460'000;  // 600 s at 44100 Hz

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void CountFaults(benchmark::State& state, long before) {
  state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - before),
                                                benchmark::Counter::kAvgIterations);
}

void BM_AllocMute(benchmark::State& state) {
  const long before = MinorFaults();
  for (auto _ : state) {
    int32_t p = 0;
    if (trac::Allocate(kSamples, &p) != 0) state.SkipWithError("no memory");
    trac::Location at;
    trac::Locate(p, &at);
    edit::MuteSamples({at.sample, kSamples});
    benchmark::DoNotOptimize(at.sample);
    trac::Release(p);
  }
  CountFaults(state, before);
}
BENCHMARK(BM_AllocMute)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Alloc(benchmark::State& state) {
  const long before = MinorFaults();
  for (auto _ : state) {
    int32_t p = 0;
    if (trac::Allocate(kSamples, &p) != 0) state.SkipWithError("no memory");
    benchmark::DoNotOptimize(p);
    trac::Release(p);
  }
  CountFaults(state, before);
}
BENCHMARK(BM_Alloc)->UseRealTime()->Unit(benchmark::kMillisecond);

// 2,000 allocations of empty tracs, then their drops, with live tracs kept
// below them all the time.
void BM_Allocations(benchmark::State& state) {
  std::vector<int32_t> live(static_cast<std::size_t>(state.range(0)));
  for (int32_t& p : live) trac::Allocate(0, &p);
  std::vector<int32_t> churn(2000);
  for (auto _ : state) {
    for (int32_t& p : churn) trac::Allocate(0, &p);
    for (int32_t p : churn) trac::Release(p);
  }
  for (int32_t p : live) trac::Release(p);
}
BENCHMARK(BM_Allocations)->Arg(0)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
