#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

namespace ondul::test {

struct TestHost {
  std::set<unsigned> registered;
  std::map<std::string, std::string> variables;
  // Names whose set request fails, with the pool's answer (8: invalid name,
  // 16: out of memory).
  std::map<std::string, unsigned> refused_sets;

  // Sets a variable of the pool. The value is taken as a whole string and
  // moved in: assigning a short literal through operator[] trips g++ 12's
  // -Wrestrict false positive inside <string> at -O3.
  void Set(const std::string& name, std::string value) {
    variables.insert_or_assign(name, std::move(value));
  }
};

TestHost& Host();

}  // namespace ondul::test
