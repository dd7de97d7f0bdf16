// Reading a 10-minute 16-bit stereo file into two tracs and writing it back,
// through the functions themselves (argument checks, open and close
// included). The file is in.wav in the directory ONDUL_WAV_BENCH_DIR names
// (bench/wav.sh makes it with SoX); without one, the benchmark writes its own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rexx/functions.h"
#include "trac/sample_space.h"

namespace {

constexpr int32_t kFrames = 26'460'000;  // 600 s at 44100 Hz

// A call of the function with this body, through its row of the table.
std::string Call(ondul::Body body, const std::vector<std::string>& texts) {
  std::vector<ondul::Arg> args;
  for (const std::string& t : texts) args.push_back({t.c_str(), t.size()});
  unsigned index = 0;
  while (index < ondul::kFunctionCount && ondul::FunctionAt(index).body != body) ++index;
  ondul::Result result;
  ondul::Dispatch(index, ondul::Args(static_cast<unsigned>(args.size()), args.data()), result);
  return result.written() ? result.text() : "refused";
}

// Prepares paths and two tracs once for all the benchmarks. The SamplePointers are kept as decimal
// text, the form in which Call passes them.
struct Files {
  std::string dir, in, out, left, right;
  Files() {
    const char* given = std::getenv("ONDUL_WAV_BENCH_DIR");
    dir = given != nullptr ? given : std::filesystem::temp_directory_path() / "ondul-wav-bench";
    std::filesystem::create_directories(dir);
    in = dir + "/in.wav";
    out = dir + "/out.wav";
    int32_t l = 0, r = 0;
    ondul::trac::Allocate(kFrames, &l);
    ondul::trac::Allocate(kFrames, &r);
    left = std::to_string(l);
    right = std::to_string(r);
    // An existing file is reused, also from an earlier run, so after a change of kFrames the old
    // in.wav has to be deleted.
    if (!std::filesystem::exists(in)) {
      ondul::trac::Location at;
      ondul::trac::Locate(l, &at);
      for (int32_t i = 0; i < kFrames; ++i) at.sample[i] = static_cast<int16_t>(i * 7919);
      // The left trac serves as both channels, so only one has to be filled.
      Call(ondul::fn::WavWriteStereo, {in, left, left, std::to_string(kFrames)});
    }
  }
};

const Files& Bench() {
  static const Files files;
  return files;
}

void Finish(benchmark::State& state) {
  // An item is a stereo frame, two samples or 4 bytes of audio.
  state.SetItemsProcessed(int64_t{state.iterations()} * kFrames);
}

void BM_ReadStereo(benchmark::State& state) {
  const Files& f = Bench();
  for (auto _ : state)
    if (Call(ondul::fn::WavReadStereo, {f.in, f.left, f.right}) != "0") state.SkipWithError("read");
  Finish(state);
}

void BM_WriteStereo(benchmark::State& state) {
  const Files& f = Bench();
  // Formatted before the loop to keep the conversion out of the timing.
  const std::string n = std::to_string(kFrames);
  for (auto _ : state)
    if (Call(ondul::fn::WavWriteStereo, {f.out, f.left, f.right, n}) != "0") state.SkipWithError("write");
  Finish(state);
}

void BM_ReadWriteStereo(benchmark::State& state) {
  const Files& f = Bench();
  const std::string n = std::to_string(kFrames);
  for (auto _ : state) {
    // Any answer but "0", "refused" included, marks the benchmark as failed.
    if (Call(ondul::fn::WavReadStereo, {f.in, f.left, f.right}) != "0") state.SkipWithError("read");
    if (Call(ondul::fn::WavWriteStereo, {f.out, f.left, f.right, n}) != "0") state.SkipWithError("write");
  }
  Finish(state);
}

// Wall-clock time is used because waiting for the disk does not count as CPU time.
BENCHMARK(BM_ReadStereo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteStereo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadWriteStereo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
