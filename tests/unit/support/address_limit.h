// Whether a limit on the address space (RLIMIT_AS) holds in this process.
// Under user emulation (a cross build's tests run with ONDUL_EMULATED set)
// the emulator accepts setrlimit and keeps no such limit for its guest, so
// the tests of what a process does under one skip there.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#define SKIP_UNLESS_ADDRESS_SPACE_LIMITS()                   \
  if (std::getenv("ONDUL_EMULATED") != nullptr) GTEST_SKIP() \
      << "under user emulation setrlimit(RLIMIT_AS) is accepted and not kept"
