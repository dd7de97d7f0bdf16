// A file that a call writes whole, or not at all. A regular file (or a name
// where none is yet) is written under a temporary name in the same folder,
// flushed to the disk, closed and then renamed over the target, only when
// every step succeeded: a failure or a refusal leaves an existing file byte
// for byte as it was, and removes the temporary file. A FIFO, a device
// (/dev/null, /dev/full) or a name that leads into /proc (/dev/stdout) is
// written directly, as nothing can take its place.
#pragma once

#include <sys/stat.h>

#include <cstddef>

#include "file/target.h"

namespace ondul::file {

class OutputFile {
 public:
  OutputFile() = default;
  // Abandons a file that was not committed.
  ~OutputFile() { Abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the file for the name: false, with error(), when it cannot be
  // (its folder is missing, it is a directory, an existing file may not be
  // written, the folder takes no new file). The temporary file has the
  // permissions (and, where the system allows, the owner) of the file it
  // replaces, or those a new file would get.
  bool Open(const char* name);
  // Standard output itself (a duplicate of its descriptor), written
  // directly after what the process printed so far.
  bool OpenStandardOutput();

  int descriptor() const { return fd_; }
  // Written in place (a FIFO, a device, standard output): no temporary file.
  bool direct() const { return direct_; }

  // Writes all the bytes at the descriptor's position: false on a failure,
  // and from then on, without writing (the first failure is kept).
  bool Write(const void* from, std::size_t bytes);
  // Keeps a failure met on another path (a seek, or a write that someone
  // else made on the descriptor), unless one is kept already.
  void Fail(int error);

  // Flushes the file to the disk, closes it and renames it over the
  // target (a direct file is only closed): true when every step and every
  // write before succeeded. Otherwise false, with error(), and the
  // temporary file is removed.
  bool Commit();
  // Closes and removes the temporary file (a direct file is closed):
  // nothing of the call's writing takes the target's place.
  void Abandon();

  // The errno of the first failure, 0 when none.
  int error() const { return error_; }

 private:
  bool Failed(int error);
  // Starts the disk's writing of the temporary file's dirty pages, without
  // waiting for it.
  void StartWriteback();
  bool OpenDirect(int folder, const char* name, int flags);
  bool OpenTemporary(const struct stat* replaced);
  Target target_;
  int fd_ = -1;
  bool direct_ = false;
  int error_ = 0;
  std::size_t unflushed_ = 0;  // bytes written since the last StartWriteback
  char temporary_[NAME_MAX + 1] = {};  // empty when there is none
};

}  // namespace ondul::file
