// The services the library asks of the REXX interpreter. Only the host layer
// (host/) knows the interpreter's own interface; everything else calls these.
#pragma once

#include <cstddef>

namespace ondul::host {

// Makes the function at this index of the function table callable by name
// from scripts, whatever name the script gave the library when it loaded it.
void RegisterFunction(unsigned index);
void DeregisterFunction(unsigned index);

// Variable-pool status flags, as scripts and the error texts know them.
inline constexpr unsigned kPoolNewVariable = 1;
inline constexpr unsigned kPoolTruncated = 4;
inline constexpr unsigned kPoolBadName = 8;

struct PoolAnswer {
  unsigned rc = 0;         // the pool's return value (kPoolBadName for a bad name)
  unsigned flags = 0;      // the request's status flags, 0 on success
  std::size_t length = 0;  // characters delivered by a fetch
};

// Fetches the variable of exactly this name into value (capacity bytes, at
// most 1023; a longer value is flagged kPoolTruncated). Asks for no memory.
PoolAnswer FetchVariable(const char* name, std::size_t name_length, char* value,
                         std::size_t capacity);

// Assigns the text to the variable of exactly this name. A new variable is
// a set like any other: rc and flags are 0 for it.
PoolAnswer SetVariable(const char* name, std::size_t name_length, const char* value,
                       std::size_t value_length);

}  // namespace ondul::host
