// A stand-in for the interpreter in unit tests: registrations are counted and
// the variable pool is a map that tests fill. Script tests use real regina.
#include "support/test_host.h"

#include <cstring>

#include "rexx/host.h"

namespace ondul::test {

// One host serves the whole process, built on the first call. Nothing resets it between tests, so
// variables and refusals stay until a test removes them.
TestHost& Host() {
  static TestHost host;
  return host;
}

}  // namespace ondul::test

namespace ondul::host {

void RegisterFunction(unsigned index) { test::Host().registered.insert(index); }
void DeregisterFunction(unsigned index) { test::Host().registered.erase(index); }

// Copies at most capacity bytes and adds no closing zero, so callers must go by answer.length. A
// refused or missing name leaves value untouched.
PoolAnswer FetchVariable(const char* name, std::size_t name_length, char* value,
                         std::size_t capacity) {
  PoolAnswer answer;
  std::string key(name, name_length);
  // A leading digit is refused, as in 1X, while a leading dot passes. Keys are compared exactly,
  // so lower case does not find an upper-case name.
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) {
    answer.rc = answer.flags = kPoolBadName;
    return answer;
  }
  auto it = test::Host().variables.find(key);
  if (it == test::Host().variables.end()) {
    answer.flags = kPoolNewVariable;
    return answer;
  }
  const std::string& v = it->second;
  std::size_t n = v.size() < capacity ? v.size() : capacity;
  std::memcpy(value, v.data(), n);
  answer.length = n;
  // With a capacity of 256, a value of 257 characters gives length 256 and this flag.
  if (v.size() > capacity) answer.flags = kPoolTruncated;
  return answer;
}

PoolAnswer SetVariable(const char* name, std::size_t name_length, const char* value,
                       std::size_t value_length) {
  PoolAnswer answer;
  std::string key(name, name_length);
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) {
    answer.rc = answer.flags = kPoolBadName;
    return answer;
  }
  // Checked before the store, so a refused set keeps the variable's old value.
  if (auto refused = test::Host().refused_sets.find(key);
      refused != test::Host().refused_sets.end()) {
    answer.rc = answer.flags = refused->second;
    return answer;
  }
  test::Host().variables[key] = std::string(value, value_length);
  return answer;
}

}  // namespace ondul::host
