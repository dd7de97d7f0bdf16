// Where the file of a name is: the folder that holds it (a descriptor) and
// its own name there, every symbolic link of the name followed, so that a
// file written for the name replaces the link's target and the link stays.
#pragma once

#include <climits>

namespace ondul::file {

class Target {
 public:
  Target() = default;
  ~Target();
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // Follows the name to its file: 0, or the errno of the failure (ENOENT
  // for a folder that does not exist, ENAMETOOLONG, ELOOP, EISDIR for a name
  // that ends in "/"). The file itself need not exist.
  int Find(const char* name);

  // The folder, as an O_PATH descriptor, and the file's name in it.
  int folder() const { return folder_; }
  const char* name() const { return name_; }
  // The name leads into /proc (/dev/stdout, /dev/fd/1): it designates a
  // file the process has open, which only the name itself reaches; folder
  // and name are then not set.
  bool through_proc() const { return through_proc_; }

 private:
  int folder_ = -1;
  char name_[NAME_MAX + 1] = {};
  bool through_proc_ = false;
};

}  // namespace ondul::file
