// Prints how many threads a call of the library takes on this machine now
// (threads::Count(): the processors this process may run on, its cgroup's
// quota, ONDUL_THREADS), for the headers of the benchmark tables.
#include <cstdio>

#include "core/threads.h"

int main() {
  std::printf("%u\n", ondul::threads::Count());
  return 0;
}
