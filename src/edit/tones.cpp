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

// peak x sin(phase), the phase accumulated and never reduced.
struct Sine {
  struct State {
    double phase;
  };
  double peak, step;
  double Value(const State& s) const { return peak * std::sin(s.phase); }
  void Skip(State& s) const { s.phase += step; }
  static bool Done(const State&) { return false; }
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
};

// Runs shorter than this stay on the calling thread: below it starting the
// workers costs about as much as they save.
constexpr std::size_t kThreadedRun = std::size_t{1} << 17;
// On threads the run goes in parts of kPart samples, each from the state
// the chain reached at its start, the chain stepped in order first.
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
// parts' states cannot be had. A part's samples depend on its state alone,
// so the parts give the bits of the single pass; their counts add up.
template <class Tone, bool kCounted>
bool WriteRunOnThreads(int16_t* out, std::size_t n, const Tone& tone, typename Tone::State& s,
                       unsigned threads, std::size_t& written, int64_t& wrapped) {
  using State = typename Tone::State;
  const std::size_t most = (n + kPart - 1) / kPart;
  const WorkArray<State> starts(most);
  if (!starts) return false;
  std::size_t length = 0, parts = 0;
  for (bool done = false; length < n && !done;) {
    starts.get()[parts++] = s;
    const std::size_t end = length + kPart < n ? length + kPart : n;
    while (length < end && !done) {
      tone.Skip(s);
      ++length;
      done = tone.Done(s);
    }
  }
  std::atomic<int64_t> total{0};
  threads::Team team(parts < threads ? static_cast<unsigned>(parts) : threads);
  team.Run(parts, [&](std::size_t part, unsigned) {
    State state = starts.get()[part];
    const std::size_t begin = part * kPart, end = begin + kPart < length ? begin + kPart : length;
    int64_t part_wrapped = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const double v = Sample(tone, state);
      out[i] = kCounted ? ToSample(v, part_wrapped) : ToSample(v);
    }
    if (kCounted) total.fetch_add(part_wrapped, std::memory_order_relaxed);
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
