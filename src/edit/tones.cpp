#include "edit/tones.h"

#include <atomic>
#include <cmath>

#include "core/sample.h"
#include "core/threads.h"
#include "core/work_memory.h"

namespace ondul::edit {
namespace {

// 2 pi in single precision, as the phase step has always used it.
double PhaseStep(double frequency) { return kTwoPiSingle / (kSampleRate / frequency); }

// The conversions into samples: counting those that wrap, or, for a tone
// that cannot wrap, not.
struct Counted {
  int64_t& wrapped;
  int16_t operator()(double x) const { return ToSample(x, wrapped); }
};
struct Uncounted {
  int16_t operator()(double x) const { return ToSample(x); }
};

// A tone is a chain of states, one before each sample, and a value of each
// state. Skip steps the chain (a few additions, multiplications and draws),
// Value is the sample's costly part (a sine); Done says whether the run
// ends at the state reached. Sample is the two in the tone's order.
template <class Tone>
double Sample(const Tone& tone, typename Tone::State& s) {
  const double v = tone.Value(s);
  tone.Skip(s);
  return v;
}

// Skips up to count samples, until Done (then sets done); answers how many.
template <class Tone>
std::size_t SkipEach(const Tone& tone, typename Tone::State& s, std::size_t count, bool& done) {
  for (std::size_t i = 0; i < count;) {
    tone.Skip(s);
    ++i;
    if (tone.Done(s)) {
      done = true;
      return i;
    }
  }
  return count;
}

// peak x sin(phase), the phase accumulated and never reduced.
struct Sine {
  struct State {
    double phase;
  };
  double peak, step;
  double Value(const State& s) const { return peak * std::sin(s.phase); }
  void Skip(State& s) const { s.phase += step; }
  static bool Done(const State&) { return false; }
  std::size_t SkipRun(State& s, std::size_t count, bool& done) const {
    return SkipEach(*this, s, count, done);
  }
};

// The sine and two draws r1 - r2 of the generator.
struct NoisySine {
  struct State {
    double phase;
    uint32_t random;
  };
  double peak, step;
  double Value(const State& s) const {
    Random random{s.random};
    const int32_t r1 = random.Next();
    const int32_t r2 = random.Next();
    return peak * std::sin(s.phase) + r1 - r2;
  }
  void Skip(State& s) const {
    Random random{s.random};
    random.Next();
    random.Next();
    s.random = random.state;
    s.phase += step;
  }
  static bool Done(const State&) { return false; }
  std::size_t SkipRun(State& s, std::size_t count, bool& done) const {
    return SkipEach(*this, s, count, done);
  }
};

// The sweep: the frequency grows by a factor per sample and the phase by
// the step of the new frequency, until it passes ten octaves above 20 Hz.
struct Sweep {
  struct State {
    double frequency, phase, step;
  };
  double peak, growth;
  double Value(const State& s) const { return peak * std::sin(s.phase); }
  void Skip(State& s) const {
    s.frequency *= growth;
    s.step = PhaseStep(s.frequency);
    s.phase += s.step;
  }
  static bool Done(const State& s) { return s.frequency > 20480; }
  // Skip's steps a chunk at a time: the frequencies in order, then their
  // phase steps all at once (divisions round alike in any lane, and a
  // whole chunk of them goes on vector lanes), then the phases in order.
  std::size_t SkipRun(State& s, std::size_t count, bool& done) const {
    constexpr std::size_t kChunk = 64;
    double frequencies[kChunk], steps[kChunk];
    std::size_t skipped = 0;
    while (skipped < count && !done) {
      const std::size_t most = count - skipped < kChunk ? count - skipped : kChunk;
      std::size_t m = 0;
      double frequency = s.frequency;
      while (m < most && !done) {
        frequency *= growth;
        frequencies[m++] = frequency;
        done = frequency > 20480;
      }
      for (std::size_t j = m; j < kChunk; ++j) frequencies[j] = 1;  // unused
      for (std::size_t j = 0; j < kChunk; ++j) steps[j] = PhaseStep(frequencies[j]);
      double phase = s.phase;
      for (std::size_t j = 0; j < m; ++j) phase += steps[j];
      s = {frequency, phase, steps[m - 1]};
      skipped += m;
    }
    return skipped;
  }
};

// Runs shorter than this stay on the calling thread: at about 8 ns a
// sample, below it starting the workers (some 0.3 ms for 15) costs about as
// much as they save.
constexpr std::size_t kThreadedRun = std::size_t{1} << 17;
// On threads the run goes in parts of kPart samples, each from the state
// the chain reached at its start.
constexpr std::size_t kPart = std::size_t{1} << 15;

// Writes up to n samples of the tone from state s, until Done, on the
// calling thread; answers how many, and leaves s after the last.
template <class Tone, class Convert>
std::size_t WriteRun(int16_t* out, std::size_t n, const Tone& tone, typename Tone::State& s,
                     Convert convert) {
  std::size_t i = 0;
  while (i < n) {
    out[i++] = convert(Sample(tone, s));
    if (tone.Done(s)) break;
  }
  return i;
}

// WriteRun on threads: false, nothing written, when the work memory for the
// parts' states cannot be had. Task 0 (the first a thread takes, and it
// waits for nothing) steps the chain in order and publishes each part's
// start state as it reaches it; the other tasks, a part each, WriteRun from
// its state once published, so the sines of the first parts are under way
// while the chain goes on. A
// part's samples depend on its state alone, so the parts give the bits of
// the single pass; their counts add up.
template <class Tone, bool kCounted>
bool WriteRunOnThreads(int16_t* out, std::size_t n, const Tone& tone, typename Tone::State& s,
                       unsigned threads, std::size_t& written, int64_t& wrapped) {
  using State = typename Tone::State;
  const std::size_t most = (n + kPart - 1) / kPart;
  const WorkArray<State> starts(most);
  if (!starts) return false;
  // Twice the parts published, plus 1 once the chain has ended.
  std::atomic<uint32_t> published{0};
  std::size_t length = 0;
  std::atomic<int64_t> total{0};
  threads::Team team(most + 1 < threads ? static_cast<unsigned>(most + 1) : threads);
  team.Run(most + 1, [&](std::size_t task, unsigned) {
    if (task == 0) {
      uint32_t parts = 0;
      for (bool done = false; length < n && !done;) {
        starts.get()[parts++] = s;
        published.store(2 * parts, std::memory_order_release);
        published.notify_all();
        const std::size_t end = length + kPart < n ? length + kPart : n;
        length += tone.SkipRun(s, end - length, done);
      }
      published.store(2 * parts + 1, std::memory_order_release);
      published.notify_all();
      return;
    }
    const std::size_t part = task - 1;
    for (uint32_t p = published.load(std::memory_order_acquire); p / 2 <= part;
         p = published.load(std::memory_order_acquire)) {
      if (p % 2 == 1) return;  // the run ended before this part
      published.wait(p, std::memory_order_acquire);
    }
    State state = starts.get()[part];
    const std::size_t begin = part * kPart, size = n - begin < kPart ? n - begin : kPart;
    if constexpr (kCounted) {
      int64_t part_wrapped = 0;
      WriteRun(out + begin, size, tone, state, Counted{part_wrapped});
      total.fetch_add(part_wrapped, std::memory_order_relaxed);
    } else {
      WriteRun(out + begin, size, tone, state, Uncounted{});
    }
  });
  written = length;
  wrapped += total.load(std::memory_order_relaxed);
  return true;
}

// The run, on threads when it is long and they can be had.
template <class Tone, bool kCounted>
std::size_t WriteLongRun(int16_t* out, std::size_t n, const Tone& tone, typename Tone::State& s,
                         int64_t& wrapped) {
  if (n >= kThreadedRun) {
    const unsigned threads = threads::Count();
    std::size_t written = 0;
    if (threads > 1 &&
        WriteRunOnThreads<Tone, kCounted>(out, n, tone, s, threads, written, wrapped))
      return written;
  }
  if constexpr (kCounted)
    return WriteRun(out, n, tone, s, Counted{wrapped});
  else
    return WriteRun(out, n, tone, s, Uncounted{});
}

// Continues a tone at phase with step into rest until the sine changes sign:
// on a positive sine while it stays positive; otherwise one sample and then
// on while the sine is negative. Never writes past rest.
template <class Value, class Convert>
std::size_t ZeroCrossingTail(std::span<int16_t> rest, double phase, double step, Value value,
                             Convert convert) {
  std::size_t i = 0;
  if (std::sin(phase) > 0) {
    while (i < rest.size() && std::sin(phase) > 0) {
      rest[i++] = convert(value(phase));
      phase += step;
    }
  } else if (!rest.empty()) {
    do {
      rest[i++] = convert(value(phase));
      phase += step;
    } while (i < rest.size() && std::sin(phase) < 0);
  }
  return i;
}

// A tone of amplitude 0 to 1 (of 32767 or 32000) stays within the 16-bit
// range: only the random term takes it beyond.
bool Bounded(double amplitude) { return amplitude >= 0.0 && amplitude <= 1.0; }

template <bool kCounted>
std::size_t Tail(std::span<int16_t> rest, double phase, double step, double peak,
                 int64_t& wrapped) {
  const auto sine = [peak](double p) { return peak * std::sin(p); };
  if constexpr (kCounted)
    return ZeroCrossingTail(rest, phase, step, sine, Counted{wrapped});
  else
    return ZeroCrossingTail(rest, phase, step, sine, Uncounted{});
}

template <bool kCounted>
std::size_t PlainSine(std::span<int16_t> block, int32_t n, double peak, double step,
                      int64_t& wrapped) {
  const Sine tone{peak, step};
  Sine::State s{0};
  const std::size_t written =
      WriteLongRun<Sine, kCounted>(block.data(), static_cast<std::size_t>(n), tone, s, wrapped);
  return written + Tail<kCounted>(block.subspan(written), s.phase, step, peak, wrapped);
}

template <bool kCounted>
std::size_t SweepTone(std::span<int16_t> block, int32_t n, double amplitude, int64_t& wrapped) {
  const Sweep tone{32000 * amplitude, 1 + 7.0 / n};
  Sweep::State s{20, 0, 0};
  const std::size_t written =
      WriteLongRun<Sweep, kCounted>(block.data(), static_cast<std::size_t>(n), tone, s, wrapped);
  return written + Tail<kCounted>(block.subspan(written), s.phase, s.step, tone.peak, wrapped);
}

}  // namespace

std::size_t SineTone(std::span<int16_t> block, int32_t n, double frequency, double amplitude,
                     Random* random, int64_t& wrapped) {
  const double peak = kFullScale * amplitude;
  const double step = PhaseStep(frequency);
  if (random == nullptr) {
    return Bounded(amplitude) ? PlainSine<false>(block, n, peak, step, wrapped)
                              : PlainSine<true>(block, n, peak, step, wrapped);
  }
  const NoisySine tone{peak, step};
  NoisySine::State s{0, random->state};
  const std::size_t written =
      WriteLongRun<NoisySine, true>(block.data(), static_cast<std::size_t>(n), tone, s, wrapped);
  random->state = s.random;
  return written + ZeroCrossingTail(
                       block.subspan(written), s.phase, step,
                       [peak, random](double phase) {
                         const int32_t r1 = random->Next();
                         const int32_t r2 = random->Next();
                         return peak * std::sin(phase) + r1 - r2;
                       },
                       Counted{wrapped});
}

std::size_t TestSweep(std::span<int16_t> block, int32_t n, double amplitude, int64_t& wrapped) {
  return Bounded(amplitude) ? SweepTone<false>(block, n, amplitude, wrapped)
                            : SweepTone<true>(block, n, amplitude, wrapped);
}

}  // namespace ondul::edit
