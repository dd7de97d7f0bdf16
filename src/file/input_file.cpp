/*
 * Both ways of opening end in Adopt, which alone stores a descriptor; Read then keeps its first
 * errno in error_, while Size, Seek and Tell report trouble only as -1.
 */
#include "file/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ondul::file {

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

bool InputFile::Open(const char* name) {
  int fd;
  do fd = open(name, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  return Adopt(fd);
}

bool InputFile::OpenStandardInput() {
  // The duplicate shares its file offset with descriptor 0, so reading here moves standard input
  // too.
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  return Adopt(fd);
}

bool InputFile::Adopt(int fd) {
  struct stat info;
  // A read-only open succeeds on a directory, so it is refused here.
  const int failed = fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (failed != 0) {
    error_ = failed;
    close(fd);
    return false;
  }
  fd_ = fd;
  regular_ = S_ISREG(info.st_mode);
  return true;
}

int64_t InputFile::Size() const {
  struct stat info;
  if (!regular_ || fstat(fd_, &info) != 0) return -1;
  return info.st_size;
}

std::size_t InputFile::Read(void* into, std::size_t bytes) {
  auto* const to = static_cast<unsigned char*>(into);
  std::size_t got = 0;
  while (got < bytes && error_ == 0) {
    // A pipe may give 300 of 1000 bytes; the next pass asks for 700 at to + 300.
    const ssize_t n = read(fd_, to + got, bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

int64_t InputFile::Seek(int64_t offset, int whence) { return lseek(fd_, offset, whence); }

int64_t InputFile::Tell() const { return lseek(fd_, 0, SEEK_CUR); }

}  // namespace ondul::file
