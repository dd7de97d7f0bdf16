// The threads of a call: how many a call may use (affinity, cgroup quota,
// ONDUL_THREADS), and the team that runs a kernel's parts on them.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/processors.h"
#include "core/threads.h"

namespace ondul::threads {
namespace {

// The threads of this process, as the kernel counts them.
int ProcessThreads() {
  std::ifstream status("/proc/self/status");
  // The text after the eight characters of "Threads:" begins with blanks, which stoi skips. The
  // answer is -1 when the status file cannot be read or has no such line.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// Covers fewer parts than threads, no parts at all, and far more parts than threads. The callback
// returns nothing here, and such a run still answers true.
TEST(Team, RunsEveryPartOnceOnAnyNumberOfThreads) {
  for (unsigned size : {1u, 2u, 3u, 8u}) {
    Team team(size);
    for (std::size_t parts : {0, 1, 2, 3, 7, 1000}) {
      // Atomics can be neither copied nor moved, so the vector gets its full size at construction
      // and never grows.
      std::vector<std::atomic<int>> runs(parts);
      std::atomic<bool> thread_in_range{true};
      EXPECT_TRUE(team.Run(parts, [&](std::size_t part, unsigned thread) {
        runs[part].fetch_add(1);
        if (thread >= size) thread_in_range = false;
      }));
      // The counts are read as soon as Run returns, so this also relies on Run waiting for every
      // part. The callback holds references to locals of this loop.
      for (std::size_t part = 0; part < parts; ++part)
        ASSERT_EQ(runs[part].load(), 1) << size << " threads, part " << part << " of " << parts;
      EXPECT_TRUE(thread_in_range);
    }
  }
}

// Parts that take a while are shared out, and the calling thread is one of
// the team: thread 0.
TEST(Team, WorkersTakePartsBesideTheCallingThread) {
  Team team(4);
  const pthread_t caller = pthread_self();
  std::atomic<int> by_thread[4] = {};
  std::atomic<bool> zero_is_caller{true};
  // The sleep keeps the calling thread busy long enough for workers to wake and take parts. With
  // instant parts it could finish all 64 alone, and used would be 1.
  team.Run(64, [&](std::size_t, unsigned thread) {
    // The two sides are compared as truth values, so the check fails both when thread 0 runs off
    // the caller and when another index runs on it.
    if ((thread == 0) != (pthread_equal(pthread_self(), caller) != 0)) zero_is_caller = false;
    by_thread[thread].fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  int used = 0;
  for (const std::atomic<int>& count : by_thread) used += count.load() > 0;
  EXPECT_GT(used, 1);
  EXPECT_TRUE(zero_is_caller);
}

TEST(Team, ARefusalStopsTheRunAndTheNextRunGoesOn) {
  for (unsigned size : {1u, 4u}) {
    Team team(size);
    std::atomic<int> begun{0};
    // Returning false from a part is the refusal; here only part 10 does so.
    EXPECT_FALSE(team.Run(1000, [&](std::size_t part, unsigned) {
      begun.fetch_add(1);
      return part != 10;
    }));
    EXPECT_LT(begun.load(), 1000);
    // One thread takes the parts in ascending order, so 0 to 10 have begun: 11. With four threads,
    // others may have begun later parts by then, so only the bound of 1000 is checked.
    if (size == 1) {
      EXPECT_EQ(begun.load(), 11);
    }
    // Uses the same team again, so a refusal that outlived its run would show up here.
    std::atomic<int> again{0};
    EXPECT_TRUE(team.Run(100, [&](std::size_t, unsigned) { again.fetch_add(1); }));
    EXPECT_EQ(again.load(), 100);
  }
}

// Workers start at the first Run with parts for them, hold every signal
// blocked, and have all ended when the team goes; the calling thread's
// signal mask is as it was.
TEST(Team, WorkersBlockSignalsAndEndWithTheTeam) {
  const int before = ProcessThreads();
  sigset_t mine;
  // With a null new set nothing is changed and the current mask is only read.
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  std::atomic<int> during{0};
  std::atomic<bool> workers_block{true};
  {
    // The inner block ends the team's life before the threads are counted again below.
    Team team(4);
    team.Run(1, [](std::size_t, unsigned) {});
    EXPECT_EQ(ProcessThreads(), before);  // one part: no worker
    team.Run(16, [&](std::size_t, unsigned thread) {
      // Each part overwrites the count, so the last store is the one compared. A team of four adds
      // three threads, since the caller is the fourth.
      during = ProcessThreads();
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      if (thread != 0 && !(sigismember(&mask, SIGINT) && sigismember(&mask, SIGTERM) &&
                           sigismember(&mask, SIGPIPE)))
        workers_block = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  EXPECT_EQ(during.load(), before + 3);
  EXPECT_TRUE(workers_block);
  EXPECT_EQ(ProcessThreads(), before);
  sigset_t after;
  pthread_sigmask(SIG_BLOCK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&mine, SIGINT));
}

// A sign, a blank, a fraction or a trailing letter makes the whole text count for nothing: 0, as
// when the variable is unset. A number too large to hold is instead cut to 65536.
TEST(ThreadCount, TheEnvironmentCapIsAWholeNumberFromOne) {
  const struct {
    const char* text;
    unsigned cap;
  } cases[] = {{nullptr, 0}, {"", 0},  {"0", 0},      {"1", 1}, {"8", 8},     {"16", 16},
               {"-2", 0},    {"3x", 0}, {" 4", 0},    {"4 ", 0}, {"1.5", 0},  {"x", 0},
               {"99999999999999999999", 1 << 16}};
  for (const auto& c : cases)
    EXPECT_EQ(ThreadsCap(c.text), c.cap) << (c.text != nullptr ? c.text : "(unset)");
}

TEST(ThreadCount, ATestCanSetIt) {
  {
    const ScopedCount count(5);
    EXPECT_EQ(Count(), 5u);
  }
  // Once the scope ends the count depends on the machine and environment, so only the lower bound
  // can be checked.
  EXPECT_GE(Count(), 1u);
}

// A thread pinned to fewer processors counts only those, and the workers of
// its calls would inherit that mask.
TEST(ThreadCount, TheAffinityOfTheCallingThread) {
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&mine));
  EXPECT_EQ(AffinityProcessors(), allowed);
  std::vector<int> cpus;
  // Two processors are enough to tell a mask of one from a mask of two; where only one is allowed,
  // the loop below runs once.
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
    if (CPU_ISSET(cpu, &mine)) cpus.push_back(cpu);
  for (std::size_t take = 1; take <= cpus.size(); ++take) {
    unsigned seen = 0, counted = 0;
    // Affinity belongs to a thread, so a short-lived one is pinned and the test's own mask stays
    // as it was.
    std::thread pinned([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (std::size_t i = 0; i < take; ++i) CPU_SET(cpus[i], &set);
      // On failure seen stays 0, which the comparison with take reports.
      if (sched_setaffinity(0, sizeof set, &set) != 0) return;
      seen = AffinityProcessors();
      counted = Count();
    });
    // seen and counted are plain variables; the join is what makes reading them here well defined.
    pinned.join();
    EXPECT_EQ(seen, take);
    EXPECT_GE(counted, 1u);
    // Not an equality, because a quota or ONDUL_THREADS may lower the count further.
    EXPECT_LE(counted, take);
  }
}

// A directory standing for the root of a system: /proc/self/cgroup,
// /proc/self/mountinfo and the cgroup files, as a case gives them.
class FakeRoot {
 public:
  FakeRoot() {
    // A writable array, since mkdtemp replaces the X's in place.
    char name[] = "/tmp/ondul-cgroup-XXXXXX";
    root_ = mkdtemp(name) != nullptr ? name : "";
  }
  ~FakeRoot() {
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  void Write(const std::string& path, const std::string& text) {
    // Joined as strings: path starts with a slash, and the path operator / would drop root_ in
    // favour of an absolute right-hand side.
    const std::filesystem::path file = root_ + path;
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the text is flushed and the file closed when this statement
    // ends.
    std::ofstream(file) << text;
  }
  const char* path() const { return root_.c_str(); }

 private:
  std::string root_;
};

// The quota divided by its period is rounded up, 150000 / 100000 giving 2, and the smallest along
// the cgroup and its parents wins: 2.5, 4 and 8 give 3. An answer of 0 means no quota. The pids
// files hold a tiny quota that must not be read as the processor one.
TEST(ThreadCount, TheCgroupQuotaAsWholeProcessors) {
  const std::string v2_mount = "30 20 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw\n";
  const struct Case {
    const char* what;
    std::string cgroup, mountinfo;
    std::vector<std::pair<std::string, std::string>> files;
    unsigned processors;
  } cases[] = {
      {"v2, a quota of 1.5 processors", "0::/a/b\n", v2_mount,
       {{"/sys/fs/cgroup/a/b/cpu.max", "150000 100000\n"}}, 2},
      {"v2, none on the cgroup, 3 on its parent", "0::/a/b\n", v2_mount,
       {{"/sys/fs/cgroup/a/b/cpu.max", "max 100000\n"}, {"/sys/fs/cgroup/a/cpu.max", "300000 100000\n"}},
       3},
      {"v2, the smaller of the cgroup's and its parent's", "0::/a/b\n", v2_mount,
       {{"/sys/fs/cgroup/a/b/cpu.max", "250000 100000\n"},
        {"/sys/fs/cgroup/a/cpu.max", "400000 100000\n"},
        {"/sys/fs/cgroup/cpu.max", "800000 100000\n"}},
       3},
      {"v2, no quota", "0::/a\n", v2_mount, {{"/sys/fs/cgroup/a/cpu.max", "max 100000\n"}}, 0},
      {"v2, no cpu controller", "0::/a\n", v2_mount, {}, 0},
      {"v1 beside v2, in a container that sees its cgroup as the mount's root",
       "12:pids:/docker/c\n4:cpu,cpuacct:/docker/c\n0::/docker/c\n",
       "40 30 0:33 /docker/c /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
       "41 30 0:34 /docker/c /sys/fs/cgroup/pids rw - cgroup cgroup rw,pids\n"
       "46 30 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
       {{"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "50000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
        {"/sys/fs/cgroup/pids/cpu.cfs_quota_us", "1000\n"}},
       1},
      {"v1, no quota", "3:cpu:/\n", "37 36 0:33 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n",
       {{"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
        {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
       0},
      {"v1, a mount point with a blank", "3:cpu:/g\n",
       "37 36 0:33 / /mnt/cpu\\040groups rw - cgroup cgroup rw,cpu\n",
       {{"/mnt/cpu groups/g/cpu.cfs_quota_us", "400000\n"},
        {"/mnt/cpu groups/g/cpu.cfs_period_us", "100000\n"}},
       4},
      {"no cgroup file", "", v2_mount, {{"/sys/fs/cgroup/cpu.max", "100000 100000\n"}}, 0},
  };
  for (const Case& c : cases) {
    // A new root for each case keeps the files of one from being found by the next.
    FakeRoot root;
    // An empty text leaves the file out altogether; that case expects 0 although a cpu.max with a
    // quota exists.
    if (!c.cgroup.empty()) root.Write("/proc/self/cgroup", c.cgroup);
    root.Write("/proc/self/mountinfo", c.mountinfo);
    for (const auto& [path, text] : c.files) root.Write(path, text);
    EXPECT_EQ(CgroupProcessors(root.path()), c.processors) << c.what;
  }
}

}  // namespace
}  // namespace ondul::threads
