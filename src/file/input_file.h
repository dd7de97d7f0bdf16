// A file that a call reads through its own descriptor, so that a failed
// read is never taken for the end of the file: the first failure's errno is
// kept, and nothing more is read after it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ondul::file {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the named file for reading: false, with error(), when it cannot
  // be opened or is a directory.
  bool Open(const char* name);
  // Standard input (a duplicate of its descriptor, which stays open).
  bool OpenStandardInput();

  int descriptor() const { return fd_; }
  // A regular file, whose size and positions mean what they say (not a
  // pipe, a FIFO or a device).
  bool regular() const { return regular_; }
  // The size in bytes, -1 when it cannot be known (not a regular file).
  int64_t Size() const;

  // Reads up to `bytes` bytes from the position: fewer only at the end of
  // the file or after a failure. After a failure every read gives nothing,
  // as if the file ended there.
  std::size_t Read(void* into, std::size_t bytes);
  // lseek's answer; -1 for a position that cannot be set (not a failure of
  // the file: a malformed one may ask for it).
  int64_t Seek(int64_t offset, int whence);
  int64_t Tell() const;

  // The errno of the first failed read (or of the open), 0 when none.
  int error() const { return error_; }

 private:
  bool Adopt(int fd);
  int fd_ = -1;
  bool regular_ = false;
  int error_ = 0;
};

}  // namespace ondul::file
