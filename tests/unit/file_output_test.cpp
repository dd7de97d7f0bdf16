// Files written whole or not at all, and SIGPIPE held back while they are.
#include "file/output_file.h"
#include "file/pipe_signal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace ondul::file {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ondul-output-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Contents(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the folder, sorted, one blank between.
  std::string Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
    return all;
  }

  fs::path dir_;
};

TEST_F(OutputFileTest, TheTargetChangesOnlyWhenTheWholeFileIsCommitted) {
  Put("a.wav", "old");
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(Path("a.wav").c_str()));
    EXPECT_FALSE(out.direct());
    ASSERT_TRUE(out.Write("new contents", 12));
    EXPECT_EQ(Contents("a.wav"), "old");  // written aside, under another name
    // ".a.wav.XXXXXX.tmp a.wav", six hexadecimal digits in place of the X.
    const std::string names = Names();
    ASSERT_EQ(names.size(), 23u) << names;
    EXPECT_EQ(names.substr(0, 7) + names.substr(13), ".a.wav..tmp a.wav") << names;
    EXPECT_EQ(names.find_first_not_of("0123456789abcdef", 7), 13u) << names;
    ASSERT_TRUE(out.Commit());
  }
  EXPECT_EQ(Contents("a.wav"), "new contents");
  EXPECT_EQ(Names(), "a.wav");
  // Abandoned, explicitly or by going out of scope: nothing is left of it.
  for (bool explicitly : {true, false}) {
    OutputFile out;
    ASSERT_TRUE(out.Open(Path("a.wav").c_str()));
    ASSERT_TRUE(out.Write("third", 5));
    if (explicitly) out.Abandon();
  }
  EXPECT_EQ(Contents("a.wav"), "new contents");
  EXPECT_EQ(Names(), "a.wav");
  // A new name: none until the commit, none after a failure.
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(Path("b.wav").c_str()));
    out.Fail(ENOSPC);
    EXPECT_FALSE(out.Write("x", 1));  // nothing more after a failure
    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(out.error(), ENOSPC);
  }
  EXPECT_EQ(Names(), "a.wav");
}

TEST_F(OutputFileTest, ALongFileIsCommittedWholeFromWritesOfAnySize) {
  // Several times the amount after which the disk is set to work while the
  // rest is written, in writes that straddle those amounts.
  Put("long.wav", "old");
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < (std::size_t{13} << 20); ++i)
    bytes += static_cast<char>(i * 131 + i / 4093);
  OutputFile out;
  ASSERT_TRUE(out.Open(Path("long.wav").c_str()));
  std::size_t at = 0;
  for (std::size_t size : {std::size_t{1}, (std::size_t{3} << 20) + 1, std::size_t{5} << 20,
                           std::size_t{7}, bytes.size()}) {
    const std::size_t n = std::min(size, bytes.size() - at);
    ASSERT_TRUE(out.Write(bytes.data() + at, n));
    at += n;
  }
  ASSERT_TRUE(out.Commit());
  EXPECT_TRUE(Contents("long.wav") == bytes);
  EXPECT_EQ(Names(), "long.wav");
}

TEST_F(OutputFileTest, ALinkStaysAndItsTargetIsReplacedWithItsPermissions) {
  Put("real.wav", "old");
  ASSERT_EQ(chmod(Path("real.wav").c_str(), 0640), 0);
  fs::create_directories(dir_ / "sub");
  fs::create_symlink("../real.wav", dir_ / "sub" / "link.wav");  // relative to its folder
  fs::create_symlink(dir_ / "sub" / "link.wav", dir_ / "chain.wav");
  fs::create_symlink("missing.wav", dir_ / "dangling.wav");
  for (const char* name : {"sub/link.wav", "chain.wav"}) {
    OutputFile out;
    ASSERT_TRUE(out.Open(Path(name).c_str())) << name;
    ASSERT_TRUE(out.Write(name, std::char_traits<char>::length(name)));
    ASSERT_TRUE(out.Commit());
    EXPECT_TRUE(fs::is_symlink(Path(name)));
    EXPECT_EQ(Contents("real.wav"), name);
    EXPECT_EQ(fs::status(Path("real.wav")).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  // A link to no file yet makes its target, as opening it would.
  OutputFile out;
  ASSERT_TRUE(out.Open(Path("dangling.wav").c_str()));
  ASSERT_TRUE(out.Commit());
  EXPECT_TRUE(fs::is_symlink(Path("dangling.wav")));
  EXPECT_TRUE(fs::is_regular_file(Path("missing.wav")));
  EXPECT_EQ(Names(), "chain.wav dangling.wav missing.wav real.wav sub");
}

TEST_F(OutputFileTest, WhatCannotBeWrittenIsNotOpened) {
  fs::create_directories(dir_ / "folder.wav");
  fs::create_symlink("loop.wav", dir_ / "loop.wav");
  struct Case {
    std::string name;
    int error;
  } cases[] = {
      {Path("folder.wav"), EISDIR},
      {Path("folder.wav/"), EISDIR},
      {Path("no/such/dir.wav"), ENOENT},
      {Path("loop.wav"), ELOOP},
      {"", ENOENT},
      {Path(std::string(300, 'n')), ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    OutputFile out;
    EXPECT_FALSE(out.Open(c.name.c_str())) << c.name;
    EXPECT_EQ(out.error(), c.error) << c.name;
  }
  EXPECT_EQ(Names(), "folder.wav loop.wav");
}

// Replacing a file is no way round its permissions: a file that could not
// be written in place is not replaced, though its folder takes new files.
// Root may write any file: as root the test runs as nobody in a child.
TEST_F(OutputFileTest, AFileThatMayNotBeWrittenIsNotReplaced) {
  Put("ro.wav", "old");
  Put("rw.wav", "old");
  ASSERT_EQ(chmod(Path("ro.wav").c_str(), 0444), 0);
  ASSERT_EQ(chmod(Path("rw.wav").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  const auto attempt = [&] {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) std::_Exit(2);
    OutputFile refused, replaced;
    const bool ok = !refused.Open(Path("ro.wav").c_str()) && refused.error() == EACCES &&
                    replaced.Open(Path("rw.wav").c_str()) && replaced.Write("new", 3) &&
                    replaced.Commit();
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(attempt(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(Contents("ro.wav"), "old");
  EXPECT_EQ(Contents("rw.wav"), "new");
}

// A FIFO, a device and a name that leads into /proc are written in place.
TEST_F(OutputFileTest, FifosDevicesAndStandardOutputAreWrittenDirectly) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(Path("pipe").c_str()));
    EXPECT_TRUE(out.direct());
    ASSERT_TRUE(out.Write("through", 7));
    ASSERT_TRUE(out.Commit());
  }
  char got[8] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  close(reader);
  {
    OutputFile out;
    ASSERT_TRUE(out.Open("/dev/full"));
    EXPECT_TRUE(out.direct());
    EXPECT_FALSE(out.Write("x", 1));
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_FALSE(out.Commit());
  }
  // /dev/fd/N leads into /proc: the open file itself, not a replacement.
  Put("open.txt", "");
  const int fd = open(Path("open.txt").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    const std::string name = "/dev/fd/" + std::to_string(fd);
    OutputFile out;
    ASSERT_TRUE(out.Open(name.c_str()));
    EXPECT_TRUE(out.direct());
    ASSERT_TRUE(out.Write("in place", 8));
    ASSERT_TRUE(out.Commit());
  }
  close(fd);
  EXPECT_EQ(Contents("open.txt"), "in place");
  EXPECT_EQ(Names(), "open.txt pipe");
}

// The thread's SIGPIPE state: whether it is blocked, whether one is pending.
struct PipeState {
  bool blocked, pending;
  bool operator==(const PipeState&) const = default;
};
PipeState Now() {
  sigset_t mask, pending;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  sigpending(&pending);
  return {sigismember(&mask, SIGPIPE) == 1, sigismember(&pending, SIGPIPE) == 1};
}

// A write into a pipe without a reader, under the guard: EPIPE, no signal
// delivered, and the thread's mask and pending signals as they were.
TEST(PipeSignalGuard, AWriteWithoutAReaderFailsAndLeavesTheSignalsAsTheyWere) {
  static volatile sig_atomic_t delivered = 0;
  struct sigaction handler {}, saved{};
  handler.sa_handler = [](int) { delivered = delivered + 1; };
  sigemptyset(&handler.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &handler, &saved), 0);
  sigset_t pipe_alone;
  sigemptyset(&pipe_alone);
  sigaddset(&pipe_alone, SIGPIPE);
  for (const bool blocked_before : {false, true}) {
    for (const bool pending_before : {false, true}) {
      if (pending_before && !blocked_before) continue;  // it would have been delivered
      SCOPED_TRACE(testing::Message() << "blocked " << blocked_before << ", pending "
                                      << pending_before);
      sigset_t saved_mask;
      pthread_sigmask(blocked_before ? SIG_BLOCK : SIG_UNBLOCK, &pipe_alone, &saved_mask);
      if (pending_before) pthread_kill(pthread_self(), SIGPIPE);
      const PipeState before = Now();
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      close(ends[0]);
      PipeSignalGuard guard;
      guard.Begin();
      EXPECT_EQ(write(ends[1], "x", 1), -1);
      EXPECT_EQ(errno, EPIPE);
      // Told where it can be: a pending one already hides a new one.
      EXPECT_EQ(guard.End(), !pending_before);
      close(ends[1]);
      EXPECT_EQ(Now(), before);
      EXPECT_EQ(delivered, 0);
      if (pending_before) {  // taken here, where it was left pending
        const timespec now{0, 0};
        EXPECT_EQ(sigtimedwait(&pipe_alone, nullptr, &now), SIGPIPE);
      }
      pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
    }
  }
  // Without the guard the signal is delivered, to the handler left in place.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  EXPECT_EQ(write(ends[1], "x", 1), -1);
  close(ends[1]);
  EXPECT_EQ(delivered, 1);
  sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace
}  // namespace ondul::file
