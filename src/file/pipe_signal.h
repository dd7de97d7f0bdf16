// SIGPIPE held back while the library writes: a write into a pipe or a FIFO
// whose reader has gone then fails with EPIPE, which the call answers as a
// failed write, instead of ending the interpreter's process.
#pragma once

#include <signal.h>

namespace ondul::file {

// Blocks SIGPIPE on the calling thread from Begin to End (or destruction).
// A SIGPIPE that a write raised meanwhile is taken back (consumed) before
// the thread's mask is restored, so that the process's own disposition and
// its pending signals are as they were; one that was pending already is
// left pending. Other threads are not touched.
class PipeSignalGuard {
 public:
  PipeSignalGuard() = default;
  ~PipeSignalGuard() { End(); }
  PipeSignalGuard(const PipeSignalGuard&) = delete;
  PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

  void Begin();
  // True when a write in the guard raised SIGPIPE (a write into a pipe
  // without a reader). Ending a guard that is not active answers false.
  bool End();

 private:
  sigset_t saved_;
  bool active_ = false;
  bool pending_before_ = false;
};

}  // namespace ondul::file
