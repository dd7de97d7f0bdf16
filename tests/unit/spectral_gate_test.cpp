// The fast spectral gate against the reference written step for step, the
// phase memories carried from call to call, and the refusal of a call whose
// work memory is refused.
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/sample.h"
#include "core/simd.h"
#include "core/threads.h"
#include "core/work_memory.h"
#include "rexx/functions.h"
#include "spectral/bit_reversed_fft.h"
#include "spectral/gate_wraps.h"
#include "spectral/phase_vocoder.h"
#include "spectral/spectral_gate.h"
#include "spectral/vocoder_state.h"
#include "support/capture.h"
#include "support/paths.h"
#include "support/row.h"
#include "trac/sample_space.h"

namespace ondul::spectral {
namespace {

using Samples = std::vector<int16_t>;

Samples Tone(std::size_t n, double hz, double amplitude) {
  Samples x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = static_cast<int16_t>(amplitude * 32767 * std::sin(2 * kPi * hz * i / 44100.0));
  return x;
}

// Full-scale white noise: its bins lie around 4e-6, so thresholds of 3 and
// 10 millionths gate part of them and 100 nearly all.
Samples Noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  Samples x(n);
  for (int16_t& s : x) s = static_cast<int16_t>(sample(rng));
  return x;
}

// The signal through the reference and the fast gate twice over, each call
// carrying its own gate's memories into the next: the samples in which the
// two destinations differ, the memories' bins that differ, and the samples
// each counted as stored wrapped.
struct Outcome {
  std::size_t samples = 0, differing = 0, memory_bins = 0;
  int64_t wrapped = 0, fast_wrapped = 0;
};

Outcome Compare(const Samples& source, int64_t n, double millionths, int calls = 2) {
  const auto plain = std::make_unique<PhaseMemories>();
  const auto fast = std::make_unique<PhaseMemories>();
  Outcome outcome;
  for (int call = 0; call < calls; ++call) {
    Samples a(source.size(), 0), b(source.size(), 0);
    EXPECT_TRUE(
        GateReference(source.data(), a.data(), n, millionths / 1e6, *plain, outcome.wrapped));
    EXPECT_TRUE(
        SpectralGate(source.data(), b.data(), n, millionths / 1e6, *fast, outcome.fast_wrapped));
    outcome.samples += a.size();
    for (std::size_t i = 0; i < a.size(); ++i) outcome.differing += a[i] != b[i];
  }
  for (std::size_t c = 0; c < kPhaseChannels; ++c)
    for (std::size_t i = 0; i < kPhaseBins; ++i)
      outcome.memory_bins += std::bit_cast<uint64_t>(plain->analysis[c][i]) !=
                                 std::bit_cast<uint64_t>(fast->analysis[c][i]) ||
                             std::bit_cast<uint64_t>(plain->synthesis[c][i]) !=
                                 std::bit_cast<uint64_t>(fast->synthesis[c][i]);
  return outcome;
}

// Every path this processor has, the plain one (the reference itself) too.
std::vector<simd::Path> Paths() {
  std::vector<simd::Path> paths;
  for (const simd::Path path : simd::kPaths)
    if (simd::Supported(path)) paths.push_back(path);
  return paths;
}

TEST(SpectralGate, StoresTheReferencesSamplesAndMemories) {
  const int64_t n = 44100;
  const std::size_t size = static_cast<std::size_t>(GateSpan(n));
  struct Signal {
    const char* name;
    Samples samples;
  } signals[] = {
      {"noise", Noise(size, 5)},
      // 11025 and 2205 Hz advance exactly pi per hop: every difference sits on
      // the wrap limit.
      {"11025 Hz", Tone(size, 11025, 0.5)},
      {"2205 Hz", Tone(size, 2205, 0.9)},
      {"1000 Hz + noise", Tone(size, 1000, 0.5)},
      {"silence, then a click", Samples(size, 0)},
  };
  const Samples hiss = Noise(size, 9);
  for (std::size_t i = 0; i < size; ++i)
    signals[3].samples[i] = static_cast<int16_t>(signals[3].samples[i] + hiss[i] / 4);
  signals[4].samples[size / 2] = 20000;
  for (const simd::Path path : Paths()) {
    const simd::ScopedPath scoped(path);
    int64_t wrapped = 0;
    for (const Signal& s : signals)
      for (double threshold : {0.0, 3.0, 10.0, 100.0}) {
        const Outcome o = Compare(s.samples, n, threshold);
        EXPECT_EQ(o.differing, 0u)
            << s.name << " threshold " << threshold << " on " << simd::PathName(path);
        EXPECT_EQ(o.memory_bins, 0u)
            << s.name << " threshold " << threshold << " on " << simd::PathName(path);
        EXPECT_EQ(o.fast_wrapped, o.wrapped)
            << s.name << " threshold " << threshold << " on " << simd::PathName(path);
        wrapped += o.wrapped;
      }
    EXPECT_GT(wrapped, 0);  // the tones of 0.5 and 0.9 come out about 3.94 times larger
  }
}

// Noise at full scale (bins around 4e-6) at the thresholds that keep all,
// part and nearly none of it, over 20 seconds in one call and a second call
// carrying the memories.
TEST(SpectralGate, StoresTheReferencesSamplesOverLongNoise) {
  // On the plain path the gate is the reference: nothing to compare.
  if (simd::Active() == simd::Path::kPlain) GTEST_SKIP() << "the plain path is the reference";
  const int64_t n = 20 * 44100;
  const Samples noise = Noise(static_cast<std::size_t>(GateSpan(n)), 17);
  for (double threshold : {0.0, 3.0, 100.0}) {
    const Outcome o = Compare(noise, n, threshold);
    EXPECT_EQ(o.differing, 0u) << "threshold " << threshold;
    EXPECT_EQ(o.memory_bins, 0u) << "threshold " << threshold;
    EXPECT_EQ(o.fast_wrapped, o.wrapped) << "threshold " << threshold;
  }
}

// Source and destination one trac, or overlapping either way: each frame
// reads what the frames before it left, on every path.
TEST(SpectralGate, SourceAndDestinationMayBeOneTracOrOverlap) {
  const int64_t n = 20000;
  const std::size_t span = static_cast<std::size_t>(GateSpan(n));
  const Samples start = Noise(span + 2000, 3);
  for (const simd::Path path : Paths()) {
    const simd::ScopedPath scoped(path);
    for (const std::ptrdiff_t shift : {0, 1000, -1000}) {
      const auto plain = std::make_unique<PhaseMemories>();
      const auto fast = std::make_unique<PhaseMemories>();
      Samples a = start, b = start;
      const std::size_t from = 1000, to = static_cast<std::size_t>(1000 + shift);
      int64_t wrapped = 0, fast_wrapped = 0;
      ASSERT_TRUE(GateReference(a.data() + from, a.data() + to, n, 0.0, *plain, wrapped));
      ASSERT_TRUE(SpectralGate(b.data() + from, b.data() + to, n, 0.0, *fast, fast_wrapped));
      EXPECT_EQ(a, b) << "shift " << shift << " on " << simd::PathName(path);
      EXPECT_EQ(fast_wrapped, wrapped) << "shift " << shift << " on " << simd::PathName(path);
    }
  }
}

// Every 16-bit value, on every path, to the bit as the reference divides it;
// three more values than a whole number of vector steps take the tail.
TEST(SpectralGate, ConvertsEverySampleAsTheDivisionDoes) {
  Samples all(65536 + 3);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int16_t>(i);
  for (const simd::Path path : simd::kPaths) {
    if (!simd::Supported(path)) continue;
    const simd::ScopedPath scoped(path);
    std::vector<double> units(all.size());
    ToFullScale(all.data(), all.size(), units.data());
    for (std::size_t i = 0; i < all.size(); ++i)
      ASSERT_EQ(std::bit_cast<uint64_t>(units[i]), std::bit_cast<uint64_t>(all[i] / kFullScale))
          << all[i] << " on " << simd::PathName(path);
  }
}

// Bits of frames that overlap, the window rolling several times: a sample
// marked by many frames counts once, and the memory is cleared first.
TEST(WrapMarks, CountsEachMarkedSampleOnce) {
  std::vector<uint64_t> memory(WrapMarks::kWords, ~uint64_t{0});
  WrapMarks marks(memory.data());
  const int64_t frames = 40, shared = 5000;  // no frame's start or end
  for (int64_t k = 0; k < frames; ++k) {
    const int64_t start = k * static_cast<int64_t>(kGateHop);
    uint8_t bits[WrapMarks::kFrameBytes] = {};
    bits[0] = 1;                              // each frame's first sample
    bits[WrapMarks::kFrameBytes - 1] = 0x80;  // and its last
    if (shared >= start && shared < start + static_cast<int64_t>(kGateFrame))
      bits[(shared - start) / 8] |= static_cast<uint8_t>(1 << ((shared - start) % 8));
    marks.Merge(bits, start);
  }
  EXPECT_EQ(marks.Count(), 2 * frames + 1);
}

TEST(SpectralGate, FramesAndSpan) {
  struct Case {
    int64_t n, frames, span;
  } cases[] = {{1, 0, 1},      {409, 0, 409},  {410, 1, 4096},
               {819, 1, 4096}, {820, 2, 4506}, {44100, 107, 47556}};
  for (const Case& c : cases) {
    EXPECT_EQ(GateFrames(c.n), c.frames) << c.n;
    EXPECT_EQ(GateSpan(c.n), c.span) << c.n;
  }
}

// Long spans run on threads, chunk by chunk: on 1, 2, 3 and 8 threads, on
// every vector path, one call or two that carry the memories store the
// samples, count the wrapped ones and leave the memories of the pass on one
// thread, over a destination that already holds loud audio, on random and
// hostile audio: noise kept (with frames the bound sends to be recomputed),
// partly gated and gated, full scale, silence, impulses and high tones.
// Without the chunks' work memory the call stays on the calling thread,
// with the same samples; without any, nothing is written.
TEST(SpectralGate, TheSameSamplesOnAnyNumberOfThreads) {
  const int64_t n = 860160;  // 2100 frames: long enough for threads, the last chunk short
  const std::size_t size = static_cast<std::size_t>(GateSpan(n));
  Samples full(size), nyquist(size), impulses(size, 0), high(size, 0);
  for (std::size_t i = 0; i < size; ++i) {
    full[i] = 32767;
    nyquist[i] = i % 2 ? -32768 : 32767;
    if (i % 4999 == 0) impulses[i] = i % 2 ? -32768 : 32767;
    double v = 0.0;
    for (const double hz : {15000.0, 17250.0, 19500.0, 21500.0})
      v += 0.2 * std::sin(2 * kPi * hz * static_cast<double>(i) / 44100.0);
    high[i] = static_cast<int16_t>(32767 * v);
  }
  const Samples loud = Noise(size, 3);
  // Two calls where the second's start from the memories matters most.
  struct Case {
    const char* what;
    Samples x;
    double millionths;
    int calls;
  } cases[] = {
      {"noise, all kept", Noise(size, 29), 0.0, 2},
      {"noise, partly gated", Noise(size, 6), 3.0, 1},
      {"noise, gated", Noise(size, 7), 100.0, 1},
      {"full scale", full, 0.0, 1},
      {"full scale at Nyquist", nyquist, 10.0, 1},
      {"silence", Samples(size, 0), 0.0, 1},
      {"impulses", impulses, 0.0, 1},
      {"high tones", high, 0.0, 2},
  };
  struct Outcome {
    Samples y;
    int64_t wrapped = 0;
    std::unique_ptr<PhaseMemories> memories = std::make_unique<PhaseMemories>();
  };
  const auto gate = [&](const Case& c, unsigned threads) {
    const threads::ScopedCount count(threads);
    Outcome o;
    o.y = loud;
    for (int call = 0; call < c.calls; ++call)
      EXPECT_TRUE(
          SpectralGate(c.x.data(), o.y.data(), n, c.millionths / 1e6, *o.memories, o.wrapped));
    return o;
  };
  const auto same = [](const Outcome& a, const Outcome& b) {
    return a.y == b.y && a.wrapped == b.wrapped &&
           std::memcmp(a.memories.get(), b.memories.get(), sizeof(PhaseMemories)) == 0;
  };
  GateProfile profile;
  {
    const auto memories = std::make_unique<PhaseMemories>();
    Samples y(size, 0);
    int64_t wrapped = 0;
    for (int call = 0; call < 2; ++call)
      SpectralGate(cases[0].x.data(), y.data(), n, 0.0, *memories, wrapped, &profile);
  }
  std::size_t compared = 0;
  int64_t wrapped = 0;
  test::OnEveryPath([&](simd::Path path) {
    if (path == simd::Path::kPlain) return;  // the reference, on the calling thread
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const Outcome one = gate(c, 1);
      wrapped += one.wrapped;
      for (unsigned threads : {2u, 3u, 8u}) {
        EXPECT_TRUE(same(gate(c, threads), one)) << threads << " threads";
        compared += static_cast<std::size_t>(c.calls) * size;
      }
    }
  });
  EXPECT_GT(wrapped, 0);
  if (simd::Active() != simd::Path::kPlain) {
    EXPECT_GT(profile.recomputed_frames, 0);
  }

  const threads::ScopedCount count(8);
  const Outcome one = gate(cases[0], 1);
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  for (const std::size_t room : {std::size_t{0}, std::size_t{2} << 20}) {
    SCOPED_TRACE(room);
    Outcome o;
    o.y = loud;
    SetMemoryLimit(live + room);
    const bool done = SpectralGate(cases[0].x.data(), o.y.data(), n, 0.0, *o.memories, o.wrapped) &&
                      SpectralGate(cases[0].x.data(), o.y.data(), n, 0.0, *o.memories, o.wrapped);
    SetMemoryLimit(saved);
    EXPECT_EQ(LiveBytes(), live);
    if (room == 0) {
      EXPECT_FALSE(done);
      EXPECT_EQ(o.y, loud);
    } else {
      EXPECT_TRUE(done);
      EXPECT_TRUE(same(o, one));
    }
  }
  std::printf("    %zu samples compared with the pass on one thread (%lld frames recomputed)\n",
              compared, static_cast<long long>(profile.recomputed_frames));
}

// A call of WavVocoder through its row of the table, as the interpreter
// makes it.
unsigned CallVocoder(const Args& args, Result& result) {
  return test::CallThroughRow(fn::WavVocoder, args, result);
}

// Through the function itself. A call that cannot have the fast gate's
// memory is done by the reference, which needs less: its samples and
// memories are the reference's. A call that cannot have either is refused
// with ErrorCode 107, writes nothing and leaves the memories as they were.
// Either way it gives back all it obtained.
TEST(WavVocoder, FallsBackToTheReferenceElseRefusesWhenWorkMemoryCannotBeObtained) {
  int32_t p = 0;
  ASSERT_EQ(trac::Allocate(5000, &p), 0);
  trac::Location at;
  ASSERT_TRUE(trac::Locate(p, &at));
  Samples before(5000);
  for (int i = 0; i < 5000; ++i) before[i] = static_cast<int16_t>(i * 7919);

  const std::string ps = std::to_string(p), n = "1000";
  const Arg texts[] = {
      {ps.c_str(), ps.size()}, {ps.c_str(), ps.size()}, {n.c_str(), n.size()}, {"0", 1}};
  const Args args(4, texts);
  // The reference's five arrays and its marks of wrapped samples; the fast
  // gate's work is one larger block.
  const std::size_t reference =
      (5 * kGateFrame + 2) * sizeof(double) + WrapMarks::kWords * sizeof(uint64_t);
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  for (std::size_t room : {std::size_t{0}, std::size_t{100000}, reference - 1, reference}) {
    SCOPED_TRACE(room);
    std::copy(before.begin(), before.end(), at.sample);
    const auto memories = std::make_unique<PhaseMemories>(SharedVocoderState().memories);
    Samples expected = before;
    const auto expected_memories = std::make_unique<PhaseMemories>(*memories);
    int64_t wrapped = 0;
    ASSERT_TRUE(
        GateReference(expected.data(), expected.data(), 1000, 0.0, *expected_memories, wrapped));
    SetMemoryLimit(live + room);
    Result result;
    unsigned code = 0;
    const std::string printed = test::CaptureStdout([&] { code = CallVocoder(args, result); });
    SetMemoryLimit(saved);
    EXPECT_EQ(LiveBytes(), live);
    const PhaseMemories& now = SharedVocoderState().memories;
    const PhaseMemories& kept = room < reference ? *memories : *expected_memories;
    EXPECT_EQ(std::memcmp(now.analysis, kept.analysis, sizeof now.analysis), 0);
    EXPECT_EQ(std::memcmp(now.synthesis, kept.synthesis, sizeof now.synthesis), 0);
    if (room < reference) {
      EXPECT_EQ(code, kRefused);
      EXPECT_FALSE(result.written());
      EXPECT_EQ(printed,
                "Ondul: function Wav\n*** name of function not available ***.\n       error in "
                "allocmem:\n");
      EXPECT_EQ(Samples(at.sample, at.sample + 5000), before);
    } else {
      EXPECT_EQ(code, kAccepted);
      EXPECT_STREQ(result.text(), "0.000000");
      EXPECT_EQ(printed, "");
      EXPECT_EQ(Samples(at.sample, at.sample + 5000), expected);
    }
  }
  trac::Release(p);
}

// The reference, short of any of its arrays: false, nothing written, all
// given back.
TEST(GateReference, RefusesWhenAnyArrayIsRefused) {
  const int64_t n = 1000;
  const Samples source = Tone(static_cast<std::size_t>(GateSpan(n)), 1000, 0.5);
  Samples out(source.size(), 5);
  const auto memories = std::make_unique<PhaseMemories>();
  const std::size_t array = 4096 * sizeof(double);
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  for (std::size_t room : {std::size_t{0}, array, 2 * array + 16, 4 * array + 16}) {
    SCOPED_TRACE(room);
    SetMemoryLimit(live + room);
    int64_t wrapped = 0;
    const bool done = GateReference(source.data(), out.data(), n, 0.0, *memories, wrapped);
    SetMemoryLimit(saved);
    EXPECT_FALSE(done);
    EXPECT_EQ(wrapped, 0);
    EXPECT_EQ(out, Samples(source.size(), 5));
    EXPECT_EQ(LiveBytes(), live);
  }
  int64_t wrapped = 0;
  EXPECT_TRUE(GateReference(source.data(), out.data(), n, 0.0, *memories, wrapped));
  EXPECT_EQ(LiveBytes(), live);
}

// Two calls of the function in a row continue the library's memories: each
// matches the reference carrying the memories from where they stood, and
// the second differs from what a fresh load would give.
TEST(WavVocoder, CallsContinueTheLibrarysMemories) {
  const int32_t n = 20000;
  const int64_t span = GateSpan(n);
  int32_t s = 0, d = 0;
  ASSERT_EQ(trac::Allocate(static_cast<uint32_t>(span), &s), 0);
  ASSERT_EQ(trac::Allocate(static_cast<uint32_t>(span), &d), 0);
  trac::Location src, dst;
  ASSERT_TRUE(trac::Locate(s, &src));
  ASSERT_TRUE(trac::Locate(d, &dst));
  const Samples noise = Noise(static_cast<std::size_t>(span), 21);
  std::copy(noise.begin(), noise.end(), src.sample);

  const auto carried = std::make_unique<PhaseMemories>(SharedVocoderState().memories);
  const auto fresh = std::make_unique<PhaseMemories>();
  const std::string ss = std::to_string(s), ds = std::to_string(d), ns = std::to_string(n);
  const Arg texts[] = {
      {ss.c_str(), ss.size()}, {ds.c_str(), ds.size()}, {ns.c_str(), ns.size()}, {"0", 1}};
  std::size_t apart_from_fresh = 0;
  for (int call = 0; call < 2; ++call) {
    std::fill(dst.sample, dst.sample + span, int16_t{0});
    Result result;
    ASSERT_EQ(CallVocoder(Args(4, texts), result), kAccepted);
    EXPECT_STREQ(result.text(), "0.000000");
    const Samples got(dst.sample, dst.sample + span);
    Samples reference(static_cast<std::size_t>(span), 0), first_load(reference);
    int64_t wrapped = 0;
    GateReference(noise.data(), reference.data(), n, 0.0, *carried, wrapped);
    EXPECT_EQ(got, reference);
    if (call == 1) {
      GateReference(noise.data(), first_load.data(), n, 0.0, *fresh, wrapped);
      for (std::size_t i = 0; i < got.size(); ++i) apart_from_fresh += got[i] != first_load[i];
    }
  }
  EXPECT_GT(apart_from_fresh, 0u);
  trac::Release(s);
  trac::Release(d);
}

// Two threads calling the function at once take turns on the shared
// memories: the outcome is that of the two calls one after the other.
TEST(WavVocoder, CallsFromTwoThreadsTakeTurns) {
  const int32_t n = 20000;
  const int64_t span = GateSpan(n);
  const Samples source = Noise(static_cast<std::size_t>(span), 11);
  const auto start = std::make_unique<PhaseMemories>(SharedVocoderState().memories);
  auto run = [&] {
    int32_t s = 0, d = 0;
    ASSERT_EQ(trac::Allocate(static_cast<uint32_t>(span), &s), 0);
    ASSERT_EQ(trac::Allocate(static_cast<uint32_t>(span), &d), 0);
    trac::Location src;
    ASSERT_TRUE(trac::Locate(s, &src));
    std::copy(source.begin(), source.end(), src.sample);
    const std::string ss = std::to_string(s), ds = std::to_string(d), ns = std::to_string(n);
    const Arg texts[] = {
        {ss.c_str(), ss.size()}, {ds.c_str(), ds.size()}, {ns.c_str(), ns.size()}, {"0", 1}};
    Result result;
    EXPECT_EQ(CallVocoder(Args(4, texts), result), kAccepted);
    trac::Release(s);
    trac::Release(d);
  };
  std::thread a(run), b(run);
  a.join();
  b.join();
  const auto serial = std::make_unique<PhaseMemories>(*start);
  for (int i = 0; i < 2; ++i) {
    Samples out(source.size(), 0);
    int64_t wrapped = 0;
    SpectralGate(source.data(), out.data(), n, 0.0, *serial, wrapped);
  }
  const PhaseMemories& shared = SharedVocoderState().memories;
  for (std::size_t i = 0; i < kPhaseBins; ++i) {
    ASSERT_EQ(shared.analysis[kGateChannel][i], serial->analysis[kGateChannel][i]) << i;
    ASSERT_EQ(shared.synthesis[kGateChannel][i], serial->synthesis[kGateChannel][i]) << i;
  }
}

}  // namespace
}  // namespace ondul::spectral
