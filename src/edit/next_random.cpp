#include "edit/next_random.h"

#include <mutex>

namespace ondul::edit {
namespace {

std::mutex shared_lock;
Random shared;  // state 1 from the library's load on; read and written under shared_lock

}  // namespace

SharedRandomLease::SharedRandomLease() {
  shared_lock.lock();
  random_ = shared;
}

SharedRandomLease::~SharedRandomLease() {
  shared = random_;
  shared_lock.unlock();
}

}  // namespace ondul::edit
