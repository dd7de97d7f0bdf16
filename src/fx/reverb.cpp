#include "fx/reverb.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/sample.h"
#include "core/simd.h"
#include "core/threads.h"
#include "core/work_memory.h"

namespace ondul::fx {
namespace {

// One output by the definition itself. Every source of a tap of delay 1 or
// more is still dry: outputs are only stored from the end of the span back.
// Adds 1 to wrapped when the conversion after any of its taps wrapped.
int16_t Output(const int16_t* x, std::size_t k, std::span<const Tap> taps, int64_t& wrapped) {
  int16_t v = x[k];
  bool outside = false;
  for (std::size_t t = taps.size(); t-- > 0;) {
    const std::size_t d = static_cast<std::size_t>(taps[t].delay);
    if (d > k) continue;
    const int32_t whole = TruncToInt32(v + taps[t].amplitude * (d == 0 ? v : x[k - d]));
    outside |= Outside16(whole);
    v = WrapToSample(whole);
  }
  wrapped += outside;
  return v;
}

// Outputs are independent of one another, so a chunk of them is computed at
// once, kept in registers through all the taps, and stored at the end: 32,
// or on AVX-512 64, eight vectors as on AVX2, whose chains of operations a
// tap overlap (with four, sums that wrap took a third longer).
template <class Isa>
constexpr std::size_t kChunkOf = Isa::kDoubles == 8 ? 64 : 32;
constexpr std::size_t kLargestChunk = 64;

// The amplitudes come from stems in single precision: a product of one and
// a sample has at most 24 + 16 bits, exact in a double, so a fused
// multiply-add rounds the sum once, as the plain sum of the exact product,
// and a product and a sum round as the plain sum too.
template <class Isa>
ONDUL_SIMD_INLINE typename Isa::F64 MultiplyAdd(typename Isa::F64 a, typename Isa::F64 b,
                                                typename Isa::F64 c) {
  if constexpr (Isa::kFused)
    return simd::Fma<Isa>(a, b, c);
  else
    return a * b + c;
}

// Whether a sum of the chunk so far left the sample range.
template <class F>
ONDUL_SIMD_INLINE bool LeftTheRange(F highest, F lowest) {
  return (simd::BitsGreater(highest, simd::Splat<F>(double{INT16_MAX})) |
          simd::BitsGreater(simd::Splat<F>(double{INT16_MIN}), lowest)) != 0;
}

// Below this magnitude of every amplitude, no sum of a tap reaches 2^31:
// |a x| < 65535 * 32768 and |v| <= 32768.
constexpr double kTurnsLimit = 65535.0;

// The chunk at k0 in double precision, with the conversion after every tap.
// InRange: the conversion is the truncation alone, which is all it is while
// every sum stays within the sample range; a chunk whose sums left it (seen
// every 32 taps, to give up early, and at the end) or met NaN (which then
// stays NaN, and is looked for at the end) is refused. Otherwise each sum
// is truncated and wrapped to 16 bits, each lane keeping whether a
// conversion changed its value: a chunk computed so adds its outputs that
// wrapped to wrapped (a chunk in range wraps none). kTurns, for amplitudes
// below kTurnsLimit (sums within 2^31) on a path that rounds in registers,
// wraps in doubles: the truncated sum t less 65536 turns, turns =
// floor(t / 65536 + 1/2), every step exact; a lane whose turns were ever
// not 0 wrapped. Otherwise the sum is truncated to 32 bits (beyond them,
// and for NaN, INT32_MIN, as TruncToInt32) and its low 16 bits kept. Either
// way a chunk with a tap whose sources begin before the span is refused,
// adding nothing; the caller computes it output by output.
template <class Isa, bool InRange, bool kTurns = false>
ONDUL_SIMD_INLINE bool Chunk(const int16_t* x, std::size_t k0, std::span<const Tap> taps,
                             int16_t* out, int64_t& wrapped) {
  using F64 = typename Isa::F64;
  using I32 = typename Isa::I32;
  using M64 = typename Isa::M64;
  constexpr std::size_t kChunk = kChunkOf<Isa>;
  constexpr int kLanes = Isa::kDoubles, kVectors = kChunk / kLanes;
  const F64 per_turn = simd::Splat<F64>(0x1p-16), half = simd::Splat<F64>(0.5);
  const F64 minus_turn = simd::Splat<F64>(-65536.0);
  F64 v[kVectors];
  I32 changed[kVectors] = {};
  M64 turned[kVectors] = {};
  for (int u = 0; u < kVectors; ++u) v[u] = simd::LoadSamples<Isa>(x + k0 + kLanes * u);
  F64 highest{}, lowest{};
  for (std::size_t t = taps.size(); t-- > 0;) {
    const std::size_t d = static_cast<std::size_t>(taps[t].delay);
    if (d > k0 + kChunk - 1) continue;  // every source before the span: no effect
    if (d > k0) return false;
    const F64 a = simd::Splat<F64>(taps[t].amplitude);
    const int16_t* source = x + (k0 - d);
    for (int u = 0; u < kVectors; ++u) {
      const F64 sum =
          MultiplyAdd<Isa>(a, d == 0 ? v[u] : simd::LoadSamples<Isa>(source + kLanes * u), v[u]);
      if constexpr (InRange) {
        v[u] = simd::Truncate<Isa>(sum);
        highest = simd::Max(v[u], highest);  // a NaN lane leaves these as they were
        lowest = simd::Min(v[u], lowest);
      } else if constexpr (kTurns) {
        const F64 whole = simd::Truncate<Isa>(sum);
        const F64 turns = simd::Floor<Isa>(MultiplyAdd<Isa>(whole, per_turn, half));
        turned[u] |= (M64)turns;  // 0 is +0, no bit set
        v[u] = MultiplyAdd<Isa>(turns, minus_turn, whole);
      } else {
        const I32 whole = simd::TruncToInt32<Isa>(sum), low = simd::SignExtend16(whole);
        changed[u] |= whole ^ low;
        v[u] = simd::ToF64<Isa>(low);
      }
    }
    if constexpr (InRange)
      if (t % 32 == 0 && LeftTheRange(highest, lowest)) return false;
  }
  if constexpr (InRange) {
    if (LeftTheRange(highest, lowest)) return false;
    int nan = 0;
    for (int u = 0; u < kVectors; ++u) nan |= simd::BitsNaN(v[u]);
    if (nan != 0) return false;
  } else if constexpr (kTurns) {
    for (int u = 0; u < kVectors; ++u) wrapped += __builtin_popcount(simd::BitsNonzero(turned[u]));
  } else {
    I32 count{};
    for (int u = 0; u < kVectors; ++u) count -= changed[u] != 0;
    wrapped += simd::CountOf(count);
  }
  for (int u = 0; u < kVectors; u += 2)
    simd::Store(out + kLanes * u, simd::Pack16<Isa>(simd::TruncToInt32<Isa>(v[u]),
                                                    simd::TruncToInt32<Isa>(v[u + 1])));
  return true;
}

// Outputs [begin, end) of the span x into to[0, end − begin), a chunk at a
// time from end back; a chunk the vectors refuse output by output. Each
// chunk is stored only after all its sources were read, so to may be
// x + begin: the span in place.
struct Chunks {
  static constexpr bool kAvx512 = true;  // twice the AVX2 form's speed, measured
  template <class Isa>
  ONDUL_SIMD_INLINE static int64_t Run(const int16_t* x, std::size_t begin, std::size_t end,
                                       std::span<const Tap> taps, int16_t* to) {
    constexpr std::size_t kChunk = kChunkOf<Isa>;
    int64_t wrapped = 0;
    bool turns = Isa::kRounds;
    for (const Tap& t : taps) turns &= std::fabs(t.amplitude) < kTurnsLimit;
    for (; end - begin >= kChunk; end -= kChunk) {
      const std::size_t k0 = end - kChunk;
      int16_t out[kChunk];
      if (!Chunk<Isa, true>(x, k0, taps, out, wrapped) &&
          !(turns ? Chunk<Isa, false, true>(x, k0, taps, out, wrapped)
                  : Chunk<Isa, false>(x, k0, taps, out, wrapped)))
        for (std::size_t j = 0; j < kChunk; ++j) out[j] = Output(x, k0 + j, taps, wrapped);
      for (std::size_t j = 0; j < kChunk; ++j) to[k0 - begin + j] = out[j];
    }
    while (end-- > begin) to[end - begin] = Output(x, end, taps, wrapped);
    return wrapped;
  }
};

int64_t OutputsPlain(const int16_t* x, std::size_t begin, std::size_t end,
                     std::span<const Tap> taps, int16_t* to) {
  int64_t wrapped = 0;
  while (end-- > begin) to[end - begin] = Output(x, end, taps, wrapped);
  return wrapped;
}

// Answers how many of the outputs were stored wrapped.
using Outputs = int64_t (*)(const int16_t*, std::size_t, std::size_t, std::span<const Tap>,
                            int16_t*);

// Spans of fewer multiply-adds than this stay on the calling thread: below
// it starting the workers and moving the outputs through work memory cost
// about as much as the workers save.
constexpr double kThreadedWork = 1 << 23;
// On threads the span goes by waves from its end back, each wave's outputs
// computed in blocks into work memory from the dry samples below its top
// and stored over the span in the next wave, whose outputs read only
// samples below. Every boundary lies a whole number of chunks from the
// span's end, as in the pass on one thread.
constexpr std::size_t kBlock = 2048;
constexpr std::size_t kWave = 256 * kBlock;
static_assert(kBlock % kLargestChunk == 0 && kWave % kBlock == 0);

std::size_t Blocks(std::size_t samples) { return (samples + kBlock - 1) / kBlock; }

// False when the work memory cannot be had (nothing done then); adds the
// outputs stored wrapped to wrapped (each output is computed once, so the
// blocks' counts add up).
bool ApplyOnThreads(std::span<int16_t> span, std::span<const Tap> taps, Outputs outputs,
                    unsigned threads, int64_t& wrapped) {
  const std::size_t n = span.size(), wave = n < kWave ? n : kWave;
  const WorkArray<int16_t> wet(2 * wave);
  if (!wet) return false;
  int16_t* const x = span.data();
  threads::Team team(Blocks(wave) < threads ? static_cast<unsigned>(Blocks(wave)) : threads);
  std::atomic<int64_t> total{0};
  // The wave computed last, to be stored over [stored_bottom, stored_top).
  const int16_t* stored = nullptr;
  std::size_t stored_bottom = 0, stored_top = 0;
  for (std::size_t top = n, w = 0;; ++w) {
    const std::size_t bottom = top > wave ? top - wave : 0;
    int16_t* const into = wet.get() + (w % 2) * wave;
    const std::size_t stores = stored != nullptr ? Blocks(stored_top - stored_bottom) : 0;
    const std::size_t blocks = Blocks(top - bottom);
    team.Run(stores + blocks, [&](std::size_t part, unsigned) {
      if (part < stores) {
        const std::size_t end = stored_top - part * kBlock;
        const std::size_t begin = end - stored_bottom > kBlock ? end - kBlock : stored_bottom;
        std::memcpy(x + begin, stored + (begin - stored_bottom), (end - begin) * sizeof(int16_t));
        return;
      }
      const std::size_t end = top - (part - stores) * kBlock;
      const std::size_t begin = end - bottom > kBlock ? end - kBlock : bottom;
      total.fetch_add(outputs(x, begin, end, taps, into + (begin - bottom)),
                      std::memory_order_relaxed);
    });
    if (blocks == 0) {
      wrapped += total.load(std::memory_order_relaxed);
      return true;
    }
    stored = into;
    stored_bottom = bottom;
    stored_top = top;
    top = bottom;
  }
}

}  // namespace

int64_t ApplyReverbPlain(std::span<int16_t> span, std::span<const Tap> taps) {
  int64_t wrapped = 0;
  for (std::size_t end = span.size(); end-- > 0;)
    span[end] = Output(span.data(), end, taps, wrapped);
  return wrapped;
}

int64_t ApplyReverb(std::span<int16_t> span, std::span<const Tap> taps) {
  const Outputs outputs = simd::Pick<Chunks>(OutputsPlain);
  const double work = static_cast<double>(span.size()) * static_cast<double>(taps.size());
  if (work >= kThreadedWork) {
    const unsigned threads = threads::Count();
    int64_t wrapped = 0;
    if (threads > 1 && ApplyOnThreads(span, taps, outputs, threads, wrapped)) return wrapped;
  }
  return outputs(span.data(), 0, span.size(), taps, span.data());
}

}  // namespace ondul::fx
