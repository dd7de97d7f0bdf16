// The dispatcher: a wrong argument count is answered from the function's
// row before its body runs.
#include "rexx/function_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rexx/functions.h"
#include "rexx/report.h"
#include "support/call.h"
#include "support/test_host.h"

namespace ondul {
namespace {

TEST(Dispatch, RefusesAWrongCountWithTheRowsUsageBeforeTheBodyRuns) {
  const std::vector<std::string> nine(9, "1");
  const auto registered = test::Host().registered;
  for (unsigned i = 0; i < kFunctionCount; ++i) {
    const FunctionFacts& row = FunctionAt(i);
    SCOPED_TRACE(row.name);
    const test::Answer answer = test::Call(row.body, nine);
    EXPECT_EQ(answer.result, "");  // the body wrote nothing
    if (row.wrong_count == WrongCount::kReturnOne) {
      EXPECT_EQ(answer.code, 1u);
      EXPECT_EQ(answer.printed, "");
      continue;
    }
    EXPECT_EQ(answer.code, kRefused);
    const std::string block =
        std::string("Ondul: function Wav") + row.report_name + ".\n       invalid parameter:\n" +
        (row.usage != nullptr ? row.usage : "*** descrizione funzione non disponibile ***");
    EXPECT_EQ(answer.printed, block);
  }
  // WavLoadFuncs was refused before it registered anything.
  EXPECT_EQ(test::Host().registered, registered);
}

TEST(Dispatch, HandsTheRowsNumberToTheBody) {
  // WavTest's number is 999, not its place in the table.
  const test::Answer answer = test::Call(fn::WavTest, {"0", "x"});
  EXPECT_EQ(answer.code, kRefused);
  EXPECT_EQ(answer.printed, "Ondul: function WavTest.\n       bad trac\n");
}

// True when some row of the table has this number, looked up without
// FunctionNumbered.
bool NumberTaken(unsigned number) {
  for (unsigned i = 0; i < kFunctionCount; ++i)
    if (FunctionAt(i).number == number) return true;
  return false;
}

TEST(FunctionNumbered, FindsRowsByNumberOnly) {
  for (unsigned i = 0; i < kFunctionCount; ++i)
    EXPECT_EQ(FunctionNumbered(FunctionAt(i).number), &FunctionAt(i)) << FunctionAt(i).name;
  ASSERT_NE(FunctionNumbered(999), nullptr);
  EXPECT_STREQ(FunctionNumbered(999)->name, "WavTest");
  EXPECT_STREQ(FunctionNumbered(12)->name, "WavTestOsc");
  EXPECT_STREQ(FunctionNumbered(32)->name, "WavQueryAudio");
  EXPECT_EQ(FunctionNumbered(0), nullptr);
  unsigned free_number = 1;
  while (NumberTaken(free_number)) ++free_number;
  EXPECT_EQ(FunctionNumbered(free_number), nullptr) << free_number;
}

}  // namespace
}  // namespace ondul
