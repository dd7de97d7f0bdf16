#include "core/threads.h"

#include <signal.h>

#include <cstdlib>

#include "core/processors.h"

namespace ondul::threads {
namespace {

// What bounds the count besides the calling thread's processors, read once.
struct Limits {
  unsigned cgroup;  // 0: no quota
  unsigned cap;     // 0: ONDUL_THREADS not set
};

const Limits& ProcessLimits() {
  static const Limits limits{CgroupProcessors(""), ThreadsCap(std::getenv("ONDUL_THREADS"))};
  return limits;
}

constexpr unsigned kNoneForced = 0;

std::atomic<unsigned>& Forced() {
  static std::atomic<unsigned> forced{kNoneForced};
  return forced;
}

}  // namespace

unsigned Count() noexcept {
  const unsigned forced = Forced().load(std::memory_order_relaxed);
  if (forced != kNoneForced) return forced;
  const Limits& limits = ProcessLimits();
  if (limits.cap == 1) return 1;
  unsigned count = AffinityProcessors();
  if (limits.cgroup != 0 && limits.cgroup < count) count = limits.cgroup;
  if (limits.cap != 0 && limits.cap < count) count = limits.cap;
  return count;
}

ScopedCount::ScopedCount(unsigned count) noexcept
    : previous_(Forced().exchange(count < 1 ? 1 : count, std::memory_order_relaxed)) {}

ScopedCount::~ScopedCount() { Forced().store(previous_, std::memory_order_relaxed); }

Team::~Team() {
  if (created_.load(std::memory_order_relaxed) == 0) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (unsigned i = 0; i + 1 < size_; ++i)
    if (workers_.get()[i].started) pthread_join(workers_.get()[i].id, nullptr);
}

// Counted into the current Run before it exists, so that the Run waits for
// it (and for the workers it starts in turn).
void Team::StartWorker(unsigned index) noexcept {
  if (index >= size_) return;
  Worker& worker = workers_.get()[index - 1];
  {
    std::lock_guard lock(mutex_);
    ++in_run_;
  }
  pthread_attr_t attributes;
  bool started = pthread_attr_init(&attributes) == 0;
  if (started) {
    pthread_attr_setstacksize(&attributes, kWorkerStack);
    started = pthread_create(&worker.id, &attributes, WorkerMain, &worker) == 0;
    pthread_attr_destroy(&attributes);
  }
  if (started) {
    worker.started = true;
    created_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  std::lock_guard lock(mutex_);
  if (--in_run_ == 0) finished_.notify_one();
}

void* Team::WorkerMain(void* worker) noexcept {
  const Worker& self = *static_cast<const Worker*>(worker);
  self.team->StartWorker(2 * self.index);
  self.team->StartWorker(2 * self.index + 1);
  self.team->Serve(self.index);
  return nullptr;
}

// Each Run wakes every worker once; the Run ends when all have been through
// it, so a worker never sees two Runs' parts at once. A worker's first Run
// is the one under way when it starts.
void Team::Serve(unsigned thread) noexcept {
  unsigned seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    lock.unlock();
    Work(thread);
    lock.lock();
    if (--in_run_ == 0) finished_.notify_one();
  }
}

void Team::Work(unsigned thread) noexcept {
  while (!refused_.load(std::memory_order_relaxed)) {
    const std::size_t part = next_part_.fetch_add(1, std::memory_order_relaxed);
    if (part >= parts_) return;
    if (!job_(body_, part, thread)) refused_.store(true, std::memory_order_relaxed);
  }
}

bool Team::RunParts(std::size_t parts, Job job, void* body) noexcept {
  const bool alone = parts <= 1 || size_ == 1 ||
                     (started_ && created_.load(std::memory_order_relaxed) == 0);
  if (alone) {
    for (std::size_t part = 0; part < parts; ++part)
      if (!job(body, part, 0)) return false;
    return true;
  }
  {
    std::lock_guard lock(mutex_);
    job_ = job;
    body_ = body;
    parts_ = parts;
    next_part_.store(0, std::memory_order_relaxed);
    refused_.store(false, std::memory_order_relaxed);
    in_run_ = created_.load(std::memory_order_relaxed);
    ++generation_;
  }
  wake_.notify_all();
  if (!started_) {
    started_ = true;
    workers_ = WorkArray<Worker>(size_ - 1);
    if (workers_) {
      for (unsigned i = 0; i + 1 < size_; ++i) workers_.get()[i] = {this, i + 1, false, {}};
      // A new thread starts with its creator's signal mask: every signal
      // blocked while the first worker is made, and in every worker.
      sigset_t all, saved;
      sigfillset(&all);
      pthread_sigmask(SIG_SETMASK, &all, &saved);
      StartWorker(1);
      pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }
  }
  Work(0);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return in_run_ == 0; });
  return !refused_.load(std::memory_order_relaxed);
}

}  // namespace ondul::threads
