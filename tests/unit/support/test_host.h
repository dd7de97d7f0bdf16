/*
 * Declares the one process-wide state that tests fill and nothing resets between them.
 */
#pragma once

#include <map>
#include <set>
#include <string>

namespace ondul::test {

struct TestHost {
  std::set<unsigned> registered;
  std::map<std::string, std::string> variables;
};

TestHost& Host();

}  // namespace ondul::test
