// The spectral gate in memory, for bench/vocoder.sh.
//
//   vocoder_bench kernel FILE.raw THRESHOLD      one timed run of the fast gate
//   vocoder_bench reference FILE.raw THRESHOLD   one timed run of the reference
//     (either with a last argument sse2: the fast gate on its SSE2 path)
//     print: samples per second, the shares of the time spent in the
//     transforms and in the polar pass, samples per second at the pace of
//     the fastest frame, bins per frame taken by the definition's steps
//     with libm, frames recomputed and libm calls per frame (all but the
//     first for the fast gate only)
//   vocoder_bench threads FILE.raw THRESHOLD
//     one timed run of the fast gate as WavVocoder runs it, on the threads
//     ONDUL_THREADS allows (all the process may use when unset): samples
//     per second and the thread count
//   vocoder_bench transforms
//     the fastest of many runs of each fast transform alone
//   vocoder_bench counts SECONDS
//     the fast gate against the reference over noise and tones, at
//     thresholds 0, 3, 10 and 100, across two calls that carry the memories:
//     samples off by 1, by 2 and by more, bins per frame taken by the
//     definition's steps, frames recomputed
//
// FILE.raw is raw signed 16-bit mono, as bench/vocoder.sh makes it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/sample.h"
#include "core/simd.h"
#include "core/threads.h"
#include "spectral/bit_reversed_fft.h"
#include "spectral/phase_vocoder.h"
#include "spectral/spectral_gate.h"

namespace {

using namespace ondul::spectral;
using Samples = std::vector<int16_t>;

Samples ReadRaw(const char* name) {
  Samples x;
  if (std::FILE* f = std::fopen(name, "rb")) {
    int16_t block[4096];
    std::size_t got;
    while ((got = std::fread(block, sizeof(int16_t), 4096, f)) > 0)
      x.insert(x.end(), block, block + got);
    std::fclose(f);
  }
  return x;
}

int Timed(bool fast, const char* file, double millionths) {
  Samples source = ReadRaw(file);
  if (source.empty()) {
    std::fprintf(stderr, "no samples in %s\n", file);
    return 1;
  }
  const int64_t n = static_cast<int64_t>(source.size());
  source.resize(static_cast<std::size_t>(GateSpan(n)), 0);
  Samples destination(source.size(), 0);
  const auto memories = std::make_unique<PhaseMemories>();
  GateProfile profile;
  int64_t wrapped = 0;
  const auto start = std::chrono::steady_clock::now();
  const bool done = fast ? SpectralGate(source.data(), destination.data(), n, millionths / 1e6,
                                        *memories, wrapped, &profile)
                         : GateReference(source.data(), destination.data(), n, millionths / 1e6,
                                         *memories, wrapped);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!done) return 1;
  const double fastest = fast ? kGateHop * 1e9 / static_cast<double>(profile.fastest_frame_ns) : 0;
  std::printf("%.0f %.3f %.3f %.0f", static_cast<double>(n) / seconds,
              profile.transform_ns / 1e9 / seconds, profile.polar_ns / 1e9 / seconds, fastest);
  if (fast && profile.frames > 0)
    std::printf(" %.2f %lld %.2f", static_cast<double>(profile.exact_bins) / profile.frames,
                static_cast<long long>(profile.recomputed_frames),
                static_cast<double>(profile.libm_calls) / profile.frames);
  std::printf("\n");
  return 0;
}

Samples Tone(std::size_t n, double hz, double amplitude) {
  Samples x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = static_cast<int16_t>(amplitude * 32767 * std::sin(2 * ondul::kPi * hz * i / 44100.0));
  return x;
}

Samples Noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  Samples x(n);
  for (int16_t& s : x) s = static_cast<int16_t>(sample(rng));
  return x;
}

int Counts(double seconds) {
  const int64_t n = static_cast<int64_t>(seconds * 44100);
  const std::size_t size = static_cast<std::size_t>(GateSpan(n));
  struct Signal {
    const char* name;
    Samples samples;
  } signals[] = {{"white noise", Noise(size, 5)},
                 {"11025 Hz 0.5", Tone(size, 11025, 0.5)},
                 {"2205 Hz 0.9", Tone(size, 2205, 0.9)},
                 {"1000 Hz 0.5 + noise", Tone(size, 1000, 0.5)},
                 {"15-21.5 kHz 4 x 0.2", Tone(size, 15000, 0.2)}};
  const Samples hiss = Noise(size, 9);
  for (std::size_t i = 0; i < size; ++i)
    signals[3].samples[i] = static_cast<int16_t>(signals[3].samples[i] + hiss[i] / 4);
  for (const double hz : {17250.0, 19500.0, 21500.0}) {
    const Samples tone = Tone(size, hz, 0.2);
    for (std::size_t i = 0; i < size; ++i)
      signals[4].samples[i] = static_cast<int16_t>(signals[4].samples[i] + tone[i]);
  }
  std::printf("%-22s %9s %12s %8s %8s %6s %10s %10s\n", "signal", "threshold", "samples",
              "off by 1", "by 2", "more", "exact/fr", "recomputed");
  std::size_t all = 0, off = 0, worse = 0;
  for (const Signal& s : signals)
    for (double threshold : {0.0, 3.0, 10.0, 100.0}) {
      const auto plain = std::make_unique<PhaseMemories>();
      const auto fast = std::make_unique<PhaseMemories>();
      std::size_t one = 0, two = 0, more = 0;
      GateProfile profile;
      for (int call = 0; call < 2; ++call) {
        Samples a(size, 0), b(size, 0);
        int64_t wrapped = 0;
        GateReference(s.samples.data(), a.data(), n, threshold / 1e6, *plain, wrapped);
        SpectralGate(s.samples.data(), b.data(), n, threshold / 1e6, *fast, wrapped, &profile);
        for (std::size_t i = 0; i < size; ++i) {
          const int d = std::abs(int{a[i]} - int{b[i]});
          one += d == 1;
          two += d == 2;
          more += d > 2;
        }
      }
      std::printf("%-22s %9.0f %12zu %8zu %8zu %6zu %10.2f %10lld\n", s.name, threshold, 2 * size,
                  one, two, more,
                  static_cast<double>(profile.exact_bins) / static_cast<double>(profile.frames),
                  static_cast<long long>(profile.recomputed_frames));
      all += 2 * size;
      off += one + two;
      worse += more;
    }
  std::printf("%-22s %9s %12zu %8zu (%.5f%%) %zu more\n", "all", "", all, off,
              100.0 * static_cast<double>(off) / static_cast<double>(all), worse);
  return 0;
}

// The gate with no profile, which may take threads.
int OnThreads(const char* file, double millionths) {
  Samples source = ReadRaw(file);
  if (source.empty()) {
    std::fprintf(stderr, "no samples in %s\n", file);
    return 1;
  }
  const int64_t n = static_cast<int64_t>(source.size());
  source.resize(static_cast<std::size_t>(GateSpan(n)), 0);
  Samples destination(source.size(), 0);
  const auto memories = std::make_unique<PhaseMemories>();
  int64_t wrapped = 0;
  const auto start = std::chrono::steady_clock::now();
  const bool done =
      SpectralGate(source.data(), destination.data(), n, millionths / 1e6, *memories, wrapped);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!done) return 1;
  std::printf("%.0f %u\n", static_cast<double>(n) / seconds, ondul::threads::Count());
  return 0;
}

// The fastest of many runs of each fast transform, in microseconds.
int Transforms() {
  const auto tables = std::make_unique<FastFftTables>();
  BuildFastFftTables(*tables);
  std::vector<double> x(kFastLength);
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-1e-4, 1e-4);
  for (double& v : x) v = u(rng);
  double best_forward = 1e9, best_inverse = 1e9;
  for (int rep = 0; rep < 20000; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    ForwardBitReversed(x.data(), *tables);
    const auto t1 = std::chrono::steady_clock::now();
    InverseBitReversed(x.data(), *tables);
    const auto t2 = std::chrono::steady_clock::now();
    for (double& v : x) v *= 1.0 / 2048;  // keep the values in range
    best_forward =
        std::min(best_forward, std::chrono::duration<double, std::micro>(t1 - t0).count());
    best_inverse =
        std::min(best_inverse, std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  std::printf("forward %.2f us, inverse %.2f us\n", best_forward, best_inverse);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "kernel" || mode == "reference") &&
      (argc == 4 || (argc == 5 && std::string(argv[4]) == "sse2"))) {
    const ondul::simd::ScopedPath path(argc == 5 ? ondul::simd::Path::kBaseline
                                                 : ondul::simd::Path::kAvx2);
    return Timed(mode == "kernel", argv[2], std::atof(argv[3]));
  }
  if (mode == "threads" && argc == 4) return OnThreads(argv[2], std::atof(argv[3]));
  if (mode == "counts" && argc == 3) return Counts(std::atof(argv[2]));
  if (mode == "transforms") return Transforms();
  std::fprintf(
      stderr,
      "usage: %s kernel|reference FILE.raw THRESHOLD [sse2] | threads FILE.raw THRESHOLD | "
      "counts SECONDS | transforms\n",
      argv[0]);
  return 2;
}
