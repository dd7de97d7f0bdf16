#include "file/target.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ondul::file {
namespace {

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;
constexpr long kProcMagic = 0x9fa0;  // PROC_SUPER_MAGIC

bool OnProc(int folder) {
  struct statfs info;
  return fstatfs(folder, &info) == 0 && info.f_type == kProcMagic;
}

// The folder part of path (up to its last '/'), opened from `from` (a
// folder descriptor, or AT_FDCWD): the descriptor, or -1 with errno.
int OpenFolder(int from, const char* path, const char* slash) {
  char folder[PATH_MAX];
  if (slash == nullptr) return openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  const auto length = static_cast<std::size_t>(slash - path);
  if (length >= sizeof folder) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(folder, path, length);
  folder[length] = '\0';
  return openat(from, length == 0 ? "/" : folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

Target::~Target() {
  if (folder_ >= 0) close(folder_);
}

int Target::Find(const char* name) {
  if (*name == '\0') return ENOENT;
  // Each link's text goes into the buffer the name of the step before did
  // not come from.
  char links[2][PATH_MAX];
  const char* path = name;
  for (int hop = 0;; ++hop) {
    if (hop > kMostLinks) return ELOOP;
    const char* slash = std::strrchr(path, '/');
    const char* base = slash != nullptr ? slash + 1 : path;
    const int folder = OpenFolder(folder_ >= 0 ? folder_ : AT_FDCWD, path, slash);
    if (folder < 0) return errno;
    if (folder_ >= 0) close(folder_);
    folder_ = folder;
    if (OnProc(folder_)) {
      close(folder_);
      folder_ = -1;
      through_proc_ = true;
      return 0;
    }
    const std::size_t length = std::strlen(base);
    if (length == 0) return EISDIR;
    if (length >= sizeof name_) return ENAMETOOLONG;
    char* const link = links[hop % 2];
    const ssize_t n = readlinkat(folder_, base, link, PATH_MAX);
    if (n < 0) {
      // Not a link (EINVAL), or nothing of that name yet: the file is here.
      if (errno != EINVAL && errno != ENOENT) return errno;
      std::memcpy(name_, base, length + 1);
      return 0;
    }
    if (n >= PATH_MAX) return ENAMETOOLONG;
    link[n] = '\0';
    path = link;
  }
}

}  // namespace ondul::file
