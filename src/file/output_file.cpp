#include "file/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ondul::file {
namespace {

// The temporary file's name: ".", at most this much of the target's name,
// then "." and six characters that differ from call to call, and ".tmp".
constexpr std::size_t kNameKept = 200;
constexpr int kNameAttempts = 100;
// A temporary file's dirty pages are handed to the disk each time this many
// more bytes were written: the disk then works while the rest is written,
// and the flush of the commit waits for less (measured: 53 MB written and
// flushed in 14 ms instead of 23).
constexpr std::size_t kWritebackBytes = std::size_t{4} << 20;

int OpenRetrying(int folder, const char* name, int flags, mode_t mode) {
  int fd;
  do fd = openat(folder, name, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Six hexadecimal digits, new at each call of the process and unlikely to
// repeat across processes.
void UniqueDigits(char* out) {
  static std::atomic<unsigned> calls{0};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned mix = static_cast<unsigned>(getpid()) * 2654435761u ^
                 calls.fetch_add(1, std::memory_order_relaxed) * 40503u ^
                 static_cast<unsigned>(now.tv_nsec);
  for (int i = 0; i < 6; ++i, mix >>= 4) out[i] = "0123456789abcdef"[mix & 15u];
}

}  // namespace

bool OutputFile::Failed(int error) {
  Fail(error);
  return false;
}

void OutputFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool OutputFile::Open(const char* name) {
  if (const int failed = target_.Find(name)) return Failed(failed);
  // What "wb" opens: a file of the process that only this name reaches.
  if (target_.through_proc()) return OpenDirect(AT_FDCWD, name, O_CREAT | O_TRUNC);
  struct stat info;
  if (fstatat(target_.folder(), target_.name(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return Failed(errno);
    return OpenTemporary(nullptr);
  }
  if (S_ISDIR(info.st_mode)) return Failed(EISDIR);
  if (S_ISLNK(info.st_mode)) return Failed(ELOOP);  // made a link since it was followed
  if (!S_ISREG(info.st_mode)) return OpenDirect(target_.folder(), target_.name(), O_TRUNC);
  // A file that could not be written in place is not replaced either.
  if (faccessat(target_.folder(), target_.name(), W_OK, AT_EACCESS) != 0) return Failed(errno);
  return OpenTemporary(&info);
}

bool OutputFile::OpenStandardOutput() {
  std::fflush(stdout);
  fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  direct_ = true;
  return fd_ >= 0 || Failed(errno);
}

bool OutputFile::OpenDirect(int folder, const char* name, int flags) {
  direct_ = true;
  fd_ = OpenRetrying(folder, name, O_WRONLY | flags, 0666);
  return fd_ >= 0 || Failed(errno);
}

bool OutputFile::OpenTemporary(const struct stat* replaced) {
  char* const t = temporary_;
  const std::size_t kept = std::min(std::strlen(target_.name()), kNameKept);
  t[0] = '.';
  std::memcpy(t + 1, target_.name(), kept);
  std::memcpy(t + 1 + kept, ".XXXXXX.tmp", 12);
  // A replacement is private until it has the replaced file's permissions.
  const mode_t mode = replaced != nullptr ? 0600 : 0666;
  for (int attempt = 0; fd_ < 0 && attempt < kNameAttempts; ++attempt) {
    UniqueDigits(t + 2 + kept);
    fd_ = OpenRetrying(target_.folder(), t, O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int failed = errno;
    temporary_[0] = '\0';
    return Failed(failed);
  }
  if (replaced == nullptr) return true;
  struct stat made;
  if (fstat(fd_, &made) == 0 && (made.st_uid != replaced->st_uid || made.st_gid != replaced->st_gid))
    (void)!fchown(fd_, replaced->st_uid, replaced->st_gid);  // where the system allows it
  if (fchmod(fd_, replaced->st_mode & 07777) != 0) {
    Fail(errno);
    Abandon();
    return false;
  }
  return true;
}

void OutputFile::StartWriteback() {
#ifdef SYNC_FILE_RANGE_WRITE
  // Only a start: the commit's fsync still waits for every page and answers
  // any failure, so what this answers is of no matter.
  (void)sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool OutputFile::Write(const void* from, std::size_t bytes) {
  if (error_ != 0 || fd_ < 0) return false;
  const auto* at = static_cast<const unsigned char*>(from);
  while (bytes > 0) {
    const std::size_t piece = direct_ ? bytes : std::min(bytes, kWritebackBytes - unflushed_);
    const ssize_t n = write(fd_, at, piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failed(n < 0 ? errno : EIO);
    at += n;
    bytes -= static_cast<std::size_t>(n);
    if (direct_) continue;
    unflushed_ += static_cast<std::size_t>(n);
    if (unflushed_ == kWritebackBytes) {
      StartWriteback();
      unflushed_ = 0;
    }
  }
  return true;
}

bool OutputFile::Commit() {
  if (fd_ < 0) return Failed(EBADF);
  if (error_ == 0 && !direct_ && fsync(fd_) != 0) Fail(errno);
  // The descriptor is released by close whatever it answers.
  if (close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (error_ == 0 && !direct_ &&
      renameat(target_.folder(), temporary_, target_.folder(), target_.name()) != 0)
    Fail(errno);
  if (error_ != 0) {
    Abandon();
    return false;
  }
  temporary_[0] = '\0';
  return true;
}

void OutputFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (temporary_[0] != '\0') unlinkat(target_.folder(), temporary_, 0);
  temporary_[0] = '\0';
}

}  // namespace ondul::file
