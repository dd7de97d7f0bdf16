/*
 * Puts libsndfile on top of the package's own input and output files. A regular input, or an
 * output that can be positioned, goes through a table of callbacks; anything else is handed over
 * as a descriptor. Failures of the file itself are kept in in_ or out_ and told before
 * libsndfile's, which may only be their consequence. An output is committed by Close alone, and
 * only when nothing has failed.
 */
#include "audio/sound_file.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "audio/audio_export.h"
#include "audio/audio_import.h"

namespace ondul::audio {
namespace {

// The pointer is the &in_ or &out_ given to sf_open_virtual, so each table must be opened with its
// own kind of file for these casts to hold.
file::InputFile& In(void* user) { return *static_cast<file::InputFile*>(user); }
file::OutputFile& Out(void* user) { return *static_cast<file::OutputFile*>(user); }

sf_count_t InLength(void* user) { return In(user).Size(); }
sf_count_t InSeek(sf_count_t offset, int whence, void* user) {
  return In(user).Seek(offset, whence);
}
// A count of 0 or below stops here: cast to size_t, -1 would ask for the largest size there is.
sf_count_t InRead(void* into, sf_count_t bytes, void* user) {
  return bytes > 0 ? static_cast<sf_count_t>(In(user).Read(into, static_cast<std::size_t>(bytes)))
                   : 0;
}
sf_count_t InWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t InTell(void* user) { return In(user).Tell(); }

SF_VIRTUAL_IO reading{InLength, InSeek, InRead, InWrite, InTell};

sf_count_t OutLength(void* user) {
  struct stat info;
  return fstat(Out(user).descriptor(), &info) == 0 ? info.st_size : -1;
}
// A seek that fails on a file that can be positioned would put what follows
// in the wrong place: a failure of the file.
sf_count_t OutSeek(sf_count_t offset, int whence, void* user) {
  const off_t at = lseek(Out(user).descriptor(), offset, whence);
  if (at < 0) Out(user).Fail(errno);
  return at;
}
sf_count_t OutRead(void* into, sf_count_t bytes, void* user) {
  if (bytes <= 0) return 0;
  ssize_t n;
  // A read broken off by a signal is tried again, since any negative n is answered as 0, which
  // looks like the end of the file.
  do n = read(Out(user).descriptor(), into, static_cast<std::size_t>(bytes));
  while (n < 0 && errno == EINTR);
  return n > 0 ? n : 0;
}
sf_count_t OutWrite(const void* from, sf_count_t bytes, void* user) {
  return bytes > 0 && Out(user).Write(from, static_cast<std::size_t>(bytes)) ? bytes : 0;
}
sf_count_t OutTell(void* user) { return lseek(Out(user).descriptor(), 0, SEEK_CUR); }

SF_VIRTUAL_IO writing{OutLength, OutSeek, OutRead, OutWrite, OutTell};

bool IsStandardStream(const char* name) { return std::strcmp(name, "-") == 0; }

}  // namespace

SourceFile::~SourceFile() {
  if (sndfile_ != nullptr) sf_close(sndfile_);
}

unsigned SourceFile::Open(const char* name, SF_INFO* info, Reason* reason) {
  if (!(IsStandardStream(name) ? in_.OpenStandardInput() : in_.Open(name))) {
    reason->System(in_.error());
    return kOpenFailed;
  }
  sndfile_ = in_.regular() ? sf_open_virtual(&reading, SFM_READ, info, &in_)
                           : sf_open_fd(in_.descriptor(), SFM_READ, info, SF_FALSE);
  // Asked before the null check: a disk error while the header is read can also make the open
  // fail, and the system's reason is the one to tell.
  if (const unsigned status = ReadStatus(reason)) return status;
  if (sndfile_ == nullptr) {
    reason->Set(sf_strerror(nullptr));
    return kOpenFailed;
  }
  return 0;
}

unsigned SourceFile::ReadStatus(Reason* reason) const {
  if (in_.error() == 0) return 0;
  reason->System(in_.error());
  return kReadFailed;
}

TargetFile::~TargetFile() {
  if (sndfile_ != nullptr) sf_close(sndfile_);
  guard_.End();
}

unsigned TargetFile::Open(const char* name, SF_INFO* info, Reason* reason) {
  if (!(IsStandardStream(name) ? out_.OpenStandardOutput() : out_.Open(name))) {
    reason->System(out_.error());
    return kOpenFailed;
  }
  guard_.Begin();
  // A file that cannot be positioned (a pipe) libsndfile writes itself, in
  // the form it has for streams.
  const bool positioned = lseek(out_.descriptor(), 0, SEEK_CUR) >= 0;
  sndfile_ = positioned ? sf_open_virtual(&writing, SFM_WRITE, info, &out_)
                        : sf_open_fd(out_.descriptor(), SFM_WRITE, info, SF_FALSE);
  if (sndfile_ != nullptr) return 0;
  guard_.End();
  out_.Abandon();
  if (out_.error() != 0) {
    reason->System(out_.error());
    return kWriteFailed;
  }
  reason->Set(sf_strerror(nullptr));
  return kOpenFailed;
}

unsigned TargetFile::Close(unsigned status, Reason* reason) {
  // Closing comes before Commit because sf_close may still write, such as the header's final
  // sizes; the null then keeps the destructor from closing again.
  const int closed = sndfile_ != nullptr ? sf_close(sndfile_) : 0;
  sndfile_ = nullptr;
  // libsndfile's own writes into a pipe without a reader are seen here.
  if (guard_.End()) out_.Fail(EPIPE);
  // libsndfile's closing error counts only when nothing failed earlier, so the first cause and its
  // reason stand.
  if (out_.error() == 0 && status == 0 && closed != 0) {
    reason->Sndfile(closed);
    status = kWriteFailed;
  }
  if (out_.error() == 0 && status == 0 && out_.Commit()) return 0;
  out_.Abandon();
  if (out_.error() == 0) return status;
  reason->System(out_.error());
  return kWriteFailed;
}

}  // namespace ondul::audio
