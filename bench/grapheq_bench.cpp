// The equaliser's kernel in memory, for bench/grapheq.sh, which times it
// interleaved with SoX and takes the medians:
//   grapheq_bench taps BANDS            the taps of the benchmark's gains, one a line
//   grapheq_bench kernel BANDS FILE     seconds of one design and filtering of the
//                                       raw 16-bit samples of FILE (after one
//                                       untimed run), and the outputs recomputed
//                                       in direct form
// The gains are those of bench/grapheq.rexx: band k has (k mod 3 + 1) / 4.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fx/graph_eq_design.h"
#include "fx/graph_eq_filter.h"

namespace {

using namespace ondul::fx;

std::vector<double> Gains(int bands) {
  std::vector<double> g(static_cast<std::size_t>(bands));
  for (int k = 1; k <= bands; ++k) g[k - 1] = (k % 3 + 1) / 4.0;
  return g;
}

std::vector<double> Taps(int bands) {
  std::vector<double> h(static_cast<std::size_t>(GraphEqLength(bands)));
  if (!DesignGraphEq(Gains(bands), h)) std::exit(1);
  return h;
}

// What WavGraphEQ does between reading its stem and answering.
std::size_t Kernel(int bands, std::vector<int16_t>& x) {
  const std::vector<double> gains = Gains(bands);
  std::vector<double> h(static_cast<std::size_t>(GraphEqLength(bands)));
  GraphEqFilter filter;
  if (!DesignGraphEq(gains, h) || !filter.Prepare(h, x.size())) std::exit(1);
  int64_t wrapped = 0;
  return filter.Apply(x, wrapped);
}

int Usage() {
  std::fprintf(stderr, "usage: grapheq_bench taps BANDS | kernel BANDS FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const int bands = std::atoi(argv[2]);
  if (bands < 0 || bands > kGraphEqMaxBands) return Usage();
  if (std::strcmp(argv[1], "taps") == 0) {
    for (double t : Taps(bands)) std::printf("%.17g\n", t);
    return 0;
  }
  if (std::strcmp(argv[1], "kernel") != 0 || argc != 4) return Usage();
  std::FILE* f = std::fopen(argv[3], "rb");
  if (f == nullptr) return Usage();
  std::vector<int16_t> input;
  int16_t chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, sizeof chunk[0], 4096, f)) > 0;)
    input.insert(input.end(), chunk, chunk + got);
  std::fclose(f);

  std::vector<int16_t> work = input;
  Kernel(bands, work);  // page faults, first plans
  work = input;
  const auto start = std::chrono::steady_clock::now();
  const std::size_t recomputed = Kernel(bands, work);
  const auto end = std::chrono::steady_clock::now();
  std::printf("%.6f %zu\n", std::chrono::duration<double>(end - start).count(), recomputed);
  return 0;
}
