#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/address_limit.h"
#include "support/capture.h"
#include "frame/check_trac.h"
#include "trac/huge_pages.h"
#include "rexx/readers.h"
#include "trac/sample_space.h"

namespace ondul {
namespace {

TEST(ParseCount, AcceptsOneToNineDigitsOnly) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {{"0", true, 0},     {"44100", true, 44100}, {"999999999", true, 999999999},
                        {"007", true, 7},   {"", false, 0},         {"1234567890", false, 0},
                        {" 5", false, 0},   {"5 ", false, 0},       {"+5", false, 0},
                        {"5abc", false, 0}, {"-5", false, 0},       {"-0", false, 0},
                        {"-", false, 0},    {"--5", false, 0}};
  for (const Case& c : cases) {
    int32_t v = -1;
    EXPECT_EQ(ParseCount(c.text, &v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// Huge pages are left alone only on a virtual machine whose memory balloon
// reports free pages: device 0x0005 with feature bit 5 (bit 0 first).
TEST(HugePages, LeftAloneOnlyWhereTheBalloonReportsFreePages) {
  struct Device {
    const char* device;
    const char* features;
  };
  struct Case {
    std::vector<Device> devices;
    bool reports;
  };
  const Case cases[] = {
      {{}, false},
      {{{"0x0005", "0110010100000000"}}, true},
      {{{"0x0005", "0110000100000000"}}, false},
      {{{"0x0002", "0010011001100100"}, {"0x0001", "1100010110111011"}}, false},
      {{{"0x0001", "1100010110111011"}, {"0x0005", "000001"}}, true},
      {{{"0x0005", "00000"}}, false},
      {{{"0x0005", ""}}, false},
      {{{"0x00050", "0000010"}}, false},
  };
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("ondul-virtio-" + std::to_string(getpid()));
  for (const Case& c : cases) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    for (std::size_t i = 0; i < c.devices.size(); ++i) {
      const std::filesystem::path dir = root / ("virtio" + std::to_string(i));
      std::filesystem::create_directory(dir);
      std::ofstream(dir / "device") << c.devices[i].device << "\n";
      std::ofstream(dir / "features") << c.devices[i].features << "\n";
    }
    EXPECT_EQ(trac::BalloonReportsFreePages(root.c_str()), c.reports)
        << c.devices.size() << " devices";
  }
  std::filesystem::remove_all(root);
  EXPECT_FALSE(trac::BalloonReportsFreePages((root / "none").c_str()));
}

// Each test drops what it allocates, so the space starts empty; the drops
// that tests of other functions leave kept back are forgotten first.
class TracMemory : public testing::Test {
 protected:
  void SetUp() override {
    trac::ForgetDrops();
    ASSERT_EQ(trac::LiveCount(), 0u);
  }
  void TearDown() override {
    for (int32_t p : live_) trac::Release(p);
    trac::ForgetDrops();
    ASSERT_EQ(trac::LiveCount(), 0u);
  }
  int32_t Alloc(uint32_t n) {
    int32_t p = 0;
    EXPECT_EQ(trac::Allocate(n, &p), 0);
    live_.push_back(p);
    return p;
  }
  void Drop(int32_t p) {
    EXPECT_EQ(trac::Release(p), 0);
    std::erase(live_, p);
  }
  std::vector<int32_t> live_;
};

TEST_F(TracMemory, HandsOutTheLowestFreeRangeFirst) {
  const int32_t a = Alloc(0);
  const int32_t b = Alloc(44100);
  const int32_t c = Alloc(10);
  EXPECT_EQ(a, trac::kFirstPointer);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  Drop(a);
  trac::ForgetDrops();
  EXPECT_EQ(Alloc(0), a);      // fits where a was
  EXPECT_GT(Alloc(50000), c);  // does not
}

// A dropped range is kept back for the next kQuarantine drops, so that a
// stale pointer to it is refused; then it is the lowest free range again.
TEST_F(TracMemory, KeepsTheMostRecentDropsBack) {
  const int32_t a = Alloc(0);
  const int32_t b = Alloc(0);
  Drop(a);
  const int32_t c = Alloc(0);
  EXPECT_GT(c, b);
  trac::Location l;
  EXPECT_FALSE(trac::Locate(a, &l));
  for (std::size_t i = 1; i < trac::kQuarantine; ++i) Drop(Alloc(0));
  EXPECT_GT(Alloc(0), c);  // a is still among the last kQuarantine drops
  Drop(Alloc(0));          // now it is not
  EXPECT_EQ(Alloc(0), a);
}

// The drops kept back are handed out again before any trac goes past the
// pointer-digits limit.
TEST_F(TracMemory, ReusesADropRatherThanPassTheDigitsLimit) {
  const int32_t a = Alloc(0);  // 5 grains of 4096, guard included
  // Fills the rest of the space below the limit but for 2560 pointers.
  const int32_t big = Alloc(999890944);
  trac::Location l;
  ASSERT_TRUE(trac::Locate(big, &l));
  EXPECT_EQ(big + int64_t{l.room} + 4096 + 2560, trac::kDigitsLimit);
  Drop(a);
  EXPECT_EQ(Alloc(0), a);
  EXPECT_GT(Alloc(0) + int64_t{trac::kSlackSamples}, trac::kDigitsLimit);  // no other room
}

// A drop takes the trac out of the space at once, but the block of a trac
// under lease lives until the lease, or the call that holds it, ends.
TEST_F(TracMemory, ALeaseKeepsADroppedBlockAlive) {
  const int32_t a = Alloc(100);
  trac::Location at;
  {
    trac::Lease lease;
    ASSERT_TRUE(trac::Acquire(a, &at, &lease));
    Drop(a);
    EXPECT_FALSE(trac::Locate(a, &at));
    at.sample[at.room - 1] = 7;  // the sanitizer build watches this
    EXPECT_EQ(at.sample[at.room - 1], 7);
  }
  const int32_t b = Alloc(3000000);  // a mapped block
  {
    trac::CallLeases call;
    {
      ondul::Run run = CheckTrac(b, 2, 22);
      ASSERT_TRUE(run);
      at.sample = run.first;
      at.room = run.room;
    }
    Drop(b);
    at.sample[at.room - 1] = 7;  // held by the call, not by the run
    EXPECT_EQ(at.sample[0], 0);
  }
  EXPECT_EQ(trac::LiveCount(), 0u);
}

// Small blocks come from the heap, large ones are mapped: both are zero, of
// exactly the asked size, and zero again when their place is handed out anew.
TEST_F(TracMemory, BlocksAreZeroFilledAndSeparate) {
  for (uint32_t n : {100u, 3000000u}) {
    SCOPED_TRACE(n);
    for (int round = 0; round < 2; ++round) {
      const int32_t a = Alloc(n);
      const int32_t b = Alloc(n);
      trac::Location la, lb;
      ASSERT_TRUE(trac::Locate(a, &la));
      ASSERT_TRUE(trac::Locate(b, &lb));
      EXPECT_EQ(la.room, n + trac::kSlackSamples);
      for (uint32_t i = 0; i < la.room; ++i) ASSERT_EQ(la.sample[i], 0) << i;
      for (uint32_t i = 0; i < la.room; ++i) la.sample[i] = 1;
      EXPECT_EQ(lb.sample[0], 0);
      // One past the last sample, and the pointers between the blocks, are no trac.
      EXPECT_FALSE(trac::Locate(int64_t{a} + la.room, &la));
      EXPECT_FALSE(trac::Locate(int64_t{b} - 1, &la));
      Drop(a);
      Drop(b);
      trac::ForgetDrops();
    }
  }
}

TEST_F(TracMemory, OnlyTheFirstSampleReleasesATrac) {
  const int32_t a = Alloc(10);
  // This pointer lies inside the block, where Locate would accept it, but Release wants the exact
  // start.
  EXPECT_EQ(trac::Release(a + 1), trac::kRcInvalidAddress);
  EXPECT_EQ(trac::Release(0), trac::kRcInvalidAddress);
  Drop(a);
  EXPECT_EQ(trac::Release(a), trac::kRcInvalidAddress);
  trac::Location l;
  EXPECT_FALSE(trac::Locate(a, &l));
}

TEST_F(TracMemory, RefusesWhenTheSpaceIsFull) {
  Alloc(999999999);
  const int32_t second = Alloc(999999999);
  int32_t p = 0;
  EXPECT_EQ(trac::Allocate(999999999, &p), trac::kRcNoAddressSpace);
  // The place of a drop is given back when nothing else would fit.
  Drop(second);
  EXPECT_EQ(Alloc(999999999), second);
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow memory needs more address space than this limit.
TEST(TracMemoryDeathTest, ReportsTheSystemRefusingMemory) {
  SKIP_UNLESS_ADDRESS_SPACE_LIMITS();
  auto allocate_under_limit = [] {
    const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
    setrlimit(RLIMIT_AS, &limit);
    int32_t p = 0;
    std::exit(trac::Allocate(999999999, &p));
  };
  EXPECT_EXIT(allocate_under_limit(), testing::ExitedWithCode(trac::kRcOutOfMemory), "");
}
#endif

TEST_F(TracMemory, CheckTracAcceptsOnlyRunsInsideOneBlock) {
  const int32_t a = Alloc(10);
  const int32_t b = Alloc(10);
  const uint32_t room = 10 + trac::kSlackSamples;
  ondul::Run run;
  EXPECT_EQ(test::CaptureStdout([&] { run = CheckTrac(a, static_cast<int32_t>(room), 22); }), "");
  EXPECT_EQ(run.room, room);
  // A negative length passes without a message; the run still reports the room left from its
  // start, here 3 samples less than the block.
  EXPECT_EQ(test::CaptureStdout([&] { run = CheckTrac(a + 3, -5, 22); }), "");
  EXPECT_EQ(run.room, room - 3);
  EXPECT_EQ(test::CaptureStdout([&] { run = CheckTrac(a, static_cast<int32_t>(room + 1), 22); }),
            "Ondul: function WavPeek.\n       insufficient trac size\n");
  EXPECT_FALSE(run);
  // A run long enough to reach the next trac still is no run of this one.
  EXPECT_EQ(test::CaptureStdout([&] { run = CheckTrac(a, b - a + 1, 22); }),
            "Ondul: function WavPeek.\n       insufficient trac size\n");
  EXPECT_EQ(test::CaptureStdout([&] { run = CheckTrac(b - 1, 1, 22); }),
            "Ondul: function WavPeek.\n       bad trac\n");
  // Pointer plus length would overflow an int32_t here. The answer is still "bad trac", since no
  // block holds the pointer.
  EXPECT_EQ(test::CaptureStdout([&] { run = CheckTrac(INT32_MAX, INT32_MAX, 7); }),
            "Ondul: function WavWriteStereo.\n       bad trac\n");
}

// One thread writes whole tracs through leases while another drops them and
// allocates new ones: every write lands in a block that is still there (the
// sanitizer build would see it otherwise), and lookups of dropped tracs fail.
TEST_F(TracMemory, LeasedWritesRaceDrops) {
  constexpr int kRounds = 2000;
  std::atomic<int32_t> current{Alloc(100)};
  live_.clear();
  std::atomic<bool> done{false};
  std::thread writer([&] {
    while (!done.load()) {
      trac::Location at;
      trac::Lease lease;
      if (trac::Acquire(current.load(), &at, &lease))
        for (uint32_t i = 0; i < at.room; ++i) at.sample[i] = static_cast<int16_t>(i);
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    int32_t next = 0;
    ASSERT_EQ(trac::Allocate(100, &next), 0);
    const int32_t old = current.exchange(next);
    ASSERT_EQ(trac::Release(old), 0);
    trac::Location at;
    EXPECT_FALSE(trac::Locate(old, &at));
  }
  done = true;
  writer.join();
  live_.push_back(current.load());
}

TEST_F(TracMemory, ThousandsOfTracsFromTwoThreadsAtOnce) {
  constexpr int kPerThread = 2000;
  auto churn = [](std::vector<int32_t>* kept) {
    for (int i = 0; i < kPerThread; ++i) {
      int32_t p = 0;
      // Sizes go from 0 to 4; the slack gives even the empty ones a sample to write to below.
      ASSERT_EQ(trac::Allocate(static_cast<uint32_t>(i % 5), &p), 0);
      trac::Location l;
      ASSERT_TRUE(trac::Locate(p, &l));
      l.sample[0] = static_cast<int16_t>(i);
      // Releasing every second trac keeps opening gaps that either thread may fill next.
      if (i % 2 == 0) {
        ASSERT_EQ(trac::Release(p), 0);
      } else {
        kept->push_back(p);
      }
    }
  };
  std::vector<int32_t> one, two;
  std::thread t1(churn, &one), t2(churn, &two);
  t1.join();
  t2.join();
  for (auto* kept : {&one, &two})
    for (std::size_t i = 0; i < kept->size(); ++i) {
      trac::Location l;
      ASSERT_TRUE(trac::Locate((*kept)[i], &l));
      // Only odd rounds were kept, so entry i comes from round 2i + 1: entry 0 from round 1, entry
      // 999 from round 1999. A different number would mean that two tracs shared memory.
      EXPECT_EQ(l.sample[0], static_cast<int16_t>(2 * i + 1));
      live_.push_back((*kept)[i]);
    }
  EXPECT_EQ(trac::LiveCount(), 2u * kPerThread / 2);
}

}  // namespace
}  // namespace ondul
