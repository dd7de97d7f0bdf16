// A call of an exported function as the interpreter makes it: through its
// row of the function table, the argument count checked and the number
// handed in, with what it answers and prints.
#pragma once

#include <string>
#include <vector>

#include "support/capture.h"
#include "support/row.h"

namespace ondul::test {

struct Answer {
  unsigned code;
  std::string result;  // empty when the call wrote none
  std::string printed;
};

inline Answer Call(Body body, const std::vector<std::string>& texts) {
  std::vector<Arg> args;
  for (const std::string& t : texts) args.push_back({t.c_str(), t.size()});
  const Args call(static_cast<unsigned>(args.size()), args.data());
  Result result;
  unsigned code = 0;
  const std::string printed = CaptureStdout([&] { code = CallThroughRow(body, call, result); });
  return {code, result.written() ? result.text() : "", printed};
}

}  // namespace ondul::test
