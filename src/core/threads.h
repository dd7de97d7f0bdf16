// Work split over several threads within one call, with the same results on
// any number of them.
//
// A kernel cuts its span into parts whose boundaries do not depend on the
// number of threads (fixed block sizes, or places the kernel chooses where
// its output splits exactly), and runs them on a Team:
//
//   threads::Team team(threads::Count());
//   const bool done = team.Run(parts, [&](std::size_t part, unsigned thread) {
//     ...                // part in [0, parts), thread in [0, team.size())
//     return true;       // false: refused (work memory), no more parts begun
//   });
//
// The team is the calling thread and workers started for the call, at the
// first Run that has parts for them (each new worker starts two more, so
// that the first are at work while the last start), and joined when the
// team goes: no
// thread of the library outlives the call that started it, so nothing is
// left to end at WavDropFuncs, at process exit or in a forked child. Each
// thread takes the next part no thread has taken, so which thread runs a
// part is left to chance: a part's result must depend on the part alone
// (per-thread buffers are indexed by `thread`). A Run returns when every
// part has run and every worker has left it, so no worker touches a trac
// after the call returns.
//
// Work memory is had on the calling thread before a Run, for team.size()
// threads; a kernel that writes in place must know all its memory before it
// writes, so that a refusal leaves the trac as it was. A worker that cannot
// be started leaves its parts to the threads that could.
//
// Workers hold every signal blocked (a process's signals go to its
// interpreter threads) and run on stacks of kWorkerStack bytes.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <type_traits>

#include "core/work_memory.h"

namespace ondul::threads {

// The threads a call may use: the processors the calling thread may run on
// and the process's cgroup pays for (core/processors.h), capped by the
// environment variable ONDUL_THREADS (read once, when first asked; 1 runs
// everything on the calling thread); at least 1.
unsigned Count() noexcept;

// Makes Count answer the given number, whatever the processors, while it
// lives; for tests, on one thread at a time.
class ScopedCount {
 public:
  explicit ScopedCount(unsigned count) noexcept;
  ~ScopedCount();
  ScopedCount(const ScopedCount&) = delete;
  ScopedCount& operator=(const ScopedCount&) = delete;

 private:
  unsigned previous_;
};

// The stack of each worker: the kernels keep their buffers in work memory,
// and a small stack keeps a team within a process's address-space limit.
inline constexpr std::size_t kWorkerStack = std::size_t{2} << 20;

class Team {
 public:
  // A team of at most size threads, the calling thread included.
  explicit Team(unsigned size) noexcept : size_(size < 1 ? 1 : size) {}
  ~Team();
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

  unsigned size() const { return size_; }

  // Runs body(part, thread) for every part in [0, parts), and answers
  // whether every call of it answered true (a body that answers nothing
  // always succeeds). Once one has answered false the threads begin no more
  // parts; those begun finish.
  template <class Body>
  bool Run(std::size_t parts, Body&& body) noexcept {
    using B = std::remove_reference_t<Body>;
    return RunParts(parts,
                    [](void* b, std::size_t part, unsigned thread) noexcept -> bool {
                      if constexpr (std::is_void_v<decltype((*static_cast<B*>(b))(part, thread))>) {
                        (*static_cast<B*>(b))(part, thread);
                        return true;
                      } else {
                        return (*static_cast<B*>(b))(part, thread);
                      }
                    },
                    const_cast<void*>(static_cast<const void*>(&body)));
  }

 private:
  using Job = bool (*)(void*, std::size_t, unsigned) noexcept;
  // Worker index (1 to size − 1) is workers_[index − 1].
  struct Worker {
    Team* team;
    unsigned index;
    bool started;
    pthread_t id;
  };

  bool RunParts(std::size_t parts, Job job, void* body) noexcept;
  void StartWorker(unsigned index) noexcept;
  void Work(unsigned thread) noexcept;
  void Serve(unsigned thread) noexcept;
  static void* WorkerMain(void* worker) noexcept;

  const unsigned size_;
  bool started_ = false;  // workers asked for
  WorkArray<Worker> workers_;
  std::atomic<unsigned> created_{0};

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  unsigned generation_ = 0;  // one more for every Run with workers
  bool stopping_ = false;
  unsigned in_run_ = 0;  // workers not yet through the current Run

  // The current Run, set before the workers are woken.
  Job job_ = nullptr;
  void* body_ = nullptr;
  std::size_t parts_ = 0;
  std::atomic<std::size_t> next_part_{0};
  std::atomic<bool> refused_{false};
};

// Runs the parts on a team of Count() threads, or on the calling thread
// alone when there is one part.
template <class Body>
bool ParallelFor(std::size_t parts, Body&& body) noexcept {
  Team team(parts > 1 ? Count() : 1);
  return team.Run(parts, body);
}

}  // namespace ondul::threads
