#pragma once

#include <map>
#include <set>
#include <string>

namespace ondul::test {

struct TestHost {
  std::set<unsigned> registered;
  std::map<std::string, std::string> variables;
  // Names a set request is refused for, as the pool refuses invalid names.
  std::set<std::string> refused_names;
};

TestHost& Host();

}  // namespace ondul::test
