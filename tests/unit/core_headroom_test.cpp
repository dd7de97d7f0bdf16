// Headroom under a limit on the address space, in a forked child: granted
// where the room is, refused where it is not, claims held counted against
// later ones and against the package's own memory; and the equaliser's FFT
// plans, which once made need no room.
#include "core/headroom.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/work_memory.h"
#include "fx/fft_plans.h"

namespace ondul {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::size_t AddressSpace() {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  std::size_t kib = 0;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, "VmSize:", 7) == 0) kib = std::strtoull(line + 7, nullptr, 10);
  if (status != nullptr) std::fclose(status);
  return kib * 1024;
}

// Runs check in a forked child whose address space may grow by room bytes
// at most; true when every expectation in it held. The limit cannot be set
// under the sanitizers (their shadow memory) or an emulator.
bool UnderLimit(std::size_t room, const std::function<bool()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{AddressSpace() + room, RLIM_INFINITY};
    _exit(setrlimit(RLIMIT_AS, &limit) == 0 && check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool LimitsApply() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#else
  const char* emulated = std::getenv("ONDUL_EMULATED");
  return emulated == nullptr || std::strcmp(emulated, "1") != 0;
#endif
}

TEST(Headroom, IsGrantedWhereTheRoomIsAndClaimsAddUp) {
  if (!LimitsApply()) GTEST_SKIP() << "no address-space limit under a sanitizer or an emulator";
  EXPECT_TRUE(UnderLimit(64 * kMiB, [] {
    const std::size_t before = Headroom::Claimed();
    Headroom first(40 * kMiB);
    // 40 MiB more would fit alone, but not beside the claim held.
    const bool second_refused = !Headroom(40 * kMiB);
    const bool small_granted = static_cast<bool>(Headroom(16 * kMiB));
    const bool counted = Headroom::Claimed() == before + 40 * kMiB;
    first.reset();
    const bool again = static_cast<bool>(Headroom(40 * kMiB));
    return !first && second_refused && small_granted && counted &&
           again && Headroom::Claimed() == before && !Headroom(80 * kMiB);
  }));
}

TEST(Headroom, ThePackagesOwnMemoryLeavesTheClaimedRoom) {
  if (!LimitsApply()) GTEST_SKIP() << "no address-space limit under a sanitizer or an emulator";
  EXPECT_TRUE(UnderLimit(64 * kMiB, [] {
    Headroom claim(40 * kMiB);
    void* beside = TryAllocate(32 * kMiB);  // would fit, but in the claimed room
    claim.reset();
    void* after = TryAllocate(32 * kMiB);
    const bool as_expected = !claim && beside == nullptr && after != nullptr;
    Deallocate(after, 32 * kMiB);
    return as_expected;
  }));
}

TEST(Headroom, AsksTwiceTheNeedAndAMegabyteAndNothingForNothing) {
  EXPECT_EQ(HeadroomFor(0), 0u);
  EXPECT_EQ(HeadroomFor(3 * kMiB), 7 * kMiB);
  EXPECT_EQ(HeadroomFor(SIZE_MAX / 2), SIZE_MAX);
  EXPECT_TRUE(Headroom(0));
  EXPECT_FALSE(Headroom(SIZE_MAX));
}

TEST(FftPlans, AreMadeOnceAndThenNeedNoRoom) {
  alignas(64) static double buffer[4096];
  alignas(64) static double spectrum[2 * (4096 / 2 + 1)];
  const fx::RealPlans* plans = fx::PlansOfSize(4096, buffer, spectrum);
  ASSERT_NE(plans, nullptr);
  EXPECT_EQ(fx::PlansOfSize(4096, buffer, spectrum), plans);
  EXPECT_EQ(fx::PlansOfSize(1000, buffer, spectrum), nullptr);  // not a power of two
  if (!LimitsApply()) GTEST_SKIP() << "no address-space limit under a sanitizer or an emulator";
  EXPECT_TRUE(UnderLimit(kMiB / 2, [plans] {
    // The kept plans are given without room; a size not yet planned is
    // refused before FFTW is asked (it would abort).
    return fx::PlansOfSize(4096, buffer, spectrum) == plans &&
           fx::PlansOfSize(std::size_t{1} << 20, buffer, spectrum) == nullptr;
  }));
}

}  // namespace
}  // namespace ondul
