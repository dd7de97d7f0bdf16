// Memory the library cannot have: every place that asks for it answers with
// its ErrorCode, gives back what it had already obtained and leaves the
// tracs as they were. The limit is the library's own, so that these run
// under the sanitizers too (whose leak check sees a block left behind).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <new>
#include <string>
#include <utility>

#include "rexx/functions.h"
#include "support/call.h"
#include "trac/sample_space.h"
#include "core/work_memory.h"

namespace ondul {
namespace {

using test::Answer;
using test::Call;

// For one test: the library may obtain no more than room bytes beyond what
// is live now.
class LimitedMemory {
 public:
  explicit LimitedMemory(std::size_t room) : saved_(MemoryLimit()) {
    SetMemoryLimit(LiveBytes() + room);
  }
  ~LimitedMemory() { SetMemoryLimit(saved_); }

 private:
  std::size_t saved_;
};

constexpr std::size_t TracBytes(uint32_t n) { return (n + trac::kSlackSamples) * sizeof(int16_t); }

TEST(WorkMemory, TheLimitCountsLiveBlocks) {
  const std::size_t live = LiveBytes();
  {
    const LimitedMemory limit(100);
    void* first = TryAllocate(60);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TryAllocate(41), nullptr);
    void* second = TryAllocateZeroed(40);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(second)[39], 0);
    Deallocate(first, 60);
    first = TryAllocate(60);
    EXPECT_NE(first, nullptr);
    Deallocate(first, 60);
    Deallocate(second, 40);
    EXPECT_EQ(TryAllocate(101), nullptr);
  }
  EXPECT_EQ(LiveBytes(), live);
  const WorkArray<double> beyond_any_size(SIZE_MAX / 4);
  EXPECT_FALSE(beyond_any_size);
}

// A block handed from array to array is counted once and given back once:
// at reset, when overwritten by a move, or with its last owner.
TEST(WorkMemory, AWorkArrayHandsItsBlockOnAndGivesItBackOnce) {
  const std::size_t live = LiveBytes();
  WorkArray<int32_t> empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.get(), nullptr);
  {
    WorkArray<int32_t> first(100);
    ASSERT_TRUE(first);
    int32_t* const block = first.get();
    WorkArray<int32_t> second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), block);
    EXPECT_EQ(LiveBytes(), live + 400);

    empty = std::move(second);
    EXPECT_EQ(empty.get(), block);
    EXPECT_EQ(LiveBytes(), live + 400);
    empty = WorkArray<int32_t>(10);  // the block of 100 is given back
    EXPECT_EQ(LiveBytes(), live + 40);
    WorkArray<int32_t>& same = empty;
    empty = std::move(same);  // a move onto itself keeps the block
    EXPECT_TRUE(empty);
    EXPECT_EQ(LiveBytes(), live + 40);
    empty.reset();
    EXPECT_FALSE(empty);
    EXPECT_EQ(LiveBytes(), live);
    empty.reset();  // twice is harmless

    WorkArray<int32_t> kept(25);
    EXPECT_EQ(LiveBytes(), live + 100);
  }
  EXPECT_EQ(LiveBytes(), live);
}

// The block or, with the block obtained, the registry's node for it.
TEST(MemoryRefusal, ATracIsRefusedWithCode8WhateverPartIsRefused) {
  const std::size_t live = LiveBytes();
  const std::size_t tracs = trac::LiveCount();
  for (const std::size_t room : {std::size_t{0}, TracBytes(10)}) {
    SCOPED_TRACE(room);
    const LimitedMemory limit(room);
    const Answer answer = Call(fn::WavAllocTrac, {"10"});
    EXPECT_EQ(answer.code, kRefused);
    EXPECT_EQ(answer.printed,
              "Ondul: function WavAllocTrac.\n       error in DosAllocMem:\n       rc:8\n");
    EXPECT_EQ(answer.result, "");
    EXPECT_EQ(trac::LiveCount(), tracs);
    EXPECT_EQ(LiveBytes(), live);
  }
  // Nothing of the refused calls stays in the way.
  int32_t p = 0;
  ASSERT_EQ(trac::Allocate(10, &p), 0);
  EXPECT_EQ(trac::Release(p), 0);
}

class WavWithoutRoomForItsBlock : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ondul-memory-refusal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(trac::Allocate(kFrames, &left_), 0);
    ASSERT_EQ(trac::Allocate(kFrames, &right_), 0);
    trac::Location at;
    ASSERT_TRUE(trac::Locate(left_, &at));
    for (uint32_t i = 0; i < kFrames; ++i) at.sample[i] = static_cast<int16_t>(i * 31);
    ASSERT_EQ(Call(fn::WavWriteStereo, {Path(), Left(), Left(), std::to_string(kFrames)}).result,
              "0");
  }
  void TearDown() override {
    trac::Release(left_);
    trac::Release(right_);
    std::filesystem::remove_all(dir_);
  }

  std::string Path() const { return (dir_ / "in.wav").string(); }
  std::string Left() const { return std::to_string(left_); }
  std::string Right() const { return std::to_string(right_); }
  int16_t RightSample(uint32_t i) const {
    trac::Location at;
    trac::Locate(right_, &at);
    return at.sample[i];
  }

  static constexpr uint32_t kFrames = 5000;
  std::filesystem::path dir_;
  int32_t left_ = 0;
  int32_t right_ = 0;
};

// With no room for its block, a read or a write moves the frames through a
// small block of its own: same bytes, same answer.
TEST_F(WavWithoutRoomForItsBlock, ReadingWithoutRoomForItsBlockStillReadsEveryFrame) {
  const LimitedMemory limit(0);
  const Answer answer = Call(fn::WavReadStereo, {Path(), Right(), Left()});
  EXPECT_EQ(answer.code, kAccepted);
  EXPECT_EQ(answer.printed, "");
  EXPECT_EQ(answer.result, "0");
  EXPECT_EQ(RightSample(1), 31);
  EXPECT_EQ(RightSample(kFrames - 1), static_cast<int16_t>((kFrames - 1) * 31));
}

TEST_F(WavWithoutRoomForItsBlock, WritingWithoutRoomForItsBlockStillWritesEveryFrame) {
  const LimitedMemory limit(0);
  const Answer answer = Call(fn::WavWriteMono, {Path(), Left(), "100"});
  EXPECT_EQ(answer.code, kAccepted);
  EXPECT_EQ(answer.result, "0");
  EXPECT_EQ(std::filesystem::file_size(Path()), 44u + 2 * 100);
}

// What the host answers when a call lets an exception escape.
TEST(EscapedException, IsTheCallsOwnRefusalWithCode107) {
  const unsigned index = test::IndexOfBody(fn::WavMute);
  unsigned code = 0;
  const std::string printed = test::CaptureStdout([&] {
    try {
      throw std::bad_alloc();
    } catch (...) {
      code = AnswerEscapedException(index);
    }
  });
  EXPECT_EQ(code, kRefused);
  EXPECT_EQ(printed, "Ondul: function WavMute.\n       error in allocmem:\n");
}

}  // namespace
}  // namespace ondul
