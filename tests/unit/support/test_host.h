#pragma once

#include <map>
#include <set>
#include <string>

namespace ondul::test {

struct TestHost {
  std::set<unsigned> registered;
  std::map<std::string, std::string> variables;
  // Names whose set request fails, with the pool's answer (8: invalid name,
  // 16: out of memory).
  std::map<std::string, unsigned> refused_sets;
};

TestHost& Host();

}  // namespace ondul::test
