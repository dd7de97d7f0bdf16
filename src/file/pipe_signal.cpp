#include "file/pipe_signal.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace ondul::file {
namespace {

sigset_t PipeAlone() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

bool PipePending() {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

void PipeSignalGuard::Begin() {
  if (active_) return;
  const sigset_t pipe = PipeAlone();
  active_ = pthread_sigmask(SIG_BLOCK, &pipe, &saved_) == 0;
  pending_before_ = active_ && PipePending();
}

bool PipeSignalGuard::End() {
  if (!active_) return false;
  active_ = false;
  bool raised = false;
  if (!pending_before_) {
    // One signal at most is pending (a standard signal does not queue):
    // the one a write raised, taken without waiting.
    const sigset_t pipe = PipeAlone();
    const timespec now{0, 0};
    int taken;
    do taken = sigtimedwait(&pipe, nullptr, &now);
    while (taken < 0 && errno == EINTR);
    raised = taken == SIGPIPE;
  }
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  return raised;
}

}  // namespace ondul::file
