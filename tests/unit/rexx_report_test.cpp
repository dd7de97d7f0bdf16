/*
 * Checks the error blocks written to standard output. A function number and an error code select a
 * line with the function's name and an indented message, and code 1 adds that function's usage
 * lines. Exact texts are compared for chosen pairs, then the function table and a range of codes
 * are walked to check the form of the remaining texts.
 */
#include "rexx/report.h"

#include <gtest/gtest.h>

#include <string>

#include "rexx/function_table.h"
#include "support/capture.h"

namespace ondul {
namespace {

// Takes a plain number so that tests can pass codes outside the known ones, such as 23.
std::string Block(unsigned fn, unsigned code) {
  return test::CaptureStdout([&] { ReportError(fn, static_cast<ErrorCode>(code)); });
}

TEST(ReportError, PrintsTheDocumentedBlocks) {
  EXPECT_EQ(Block(6, 101), "Ondul: function WavReadStereo.\n       error open file\n");
  EXPECT_EQ(Block(3, 1),
            "Ondul: function WavAllocTrac.\n       invalid parameter:\n"
            "      > samples\n      < pointer\n");
  EXPECT_EQ(Block(1, 1),
            "Ondul: function WavLoadFunc.\n       invalid parameter:\n      < 0 | error\n");
  EXPECT_EQ(Block(28, 1),
            "Ondul: function WavAvg.\n       invalid parameter:\n      > pointer\n"
            "      > length (samples)\n      [> avg value (from -1 to 1)\n"
            "      < 0 | avg_signed avg_abs\n");
}

// Name, usage and message fall back separately: 0 has no name, 999 has a name but no usage, and 23
// has no message. The last two texts end without a newline.
TEST(ReportError, FallsBackForUnknownNumbers) {
  EXPECT_EQ(Block(0, 100),
            "Ondul: function Wav\n*** name of function not available ***.\n"
            "       Error in REXX variable pool interface:\n");
  EXPECT_EQ(Block(999, 1),
            "Ondul: function WavTest.\n       invalid parameter:\n"
            "*** descrizione funzione non disponibile ***");
  EXPECT_EQ(Block(5, 23),
            "Ondul: function WavQueryFile.\n       *** error description non available ***");
}

// Every usage text is a sequence of whole lines of the documented shape:
// six blanks before ">" or "<", five before an optional "[", and the one
// optional line of WavAvg with six.
TEST(PrintUsage, EveryLineHasTheDocumentedShape) {
  for (unsigned i = 0; i < kFunctionCount; ++i) {
    // The index i is a place in the table; PrintUsage needs the number stored in the row.
    const FunctionFacts& row = FunctionAt(i);
    if (row.usage == nullptr) continue;  // the fallback text, tested above
    SCOPED_TRACE(row.name);
    const std::string usage = test::CaptureStdout([&] { PrintUsage(row.number); });
    ASSERT_FALSE(usage.empty());
    ASSERT_EQ(usage.back(), '\n');
    const bool avg = std::string(row.name) == "WavAvg";
    std::size_t start = 0;
    bool has_result = false;
    // The check for a final newline above makes this loop end: without it, find could return npos,
    // and npos + 1 wraps to 0.
    while (start < usage.size()) {
      const std::size_t end = usage.find('\n', start);
      const std::string line = usage.substr(start, end - start);
      const bool arg = line.rfind("      > ", 0) == 0;
      const bool result = line.rfind("      < ", 0) == 0;
      const bool optional =
          line.rfind("     [> ", 0) == 0 || (avg && line.rfind("      [> ", 0) == 0);
      EXPECT_TRUE(arg || result || optional) << "'" << line << "'";
      has_result = has_result || result;
      start = end + 1;
    }
    EXPECT_TRUE(has_result);
  }
}

TEST(ErrorMessageText, EveryMessageEndsItsLine) {
  for (unsigned code = 0; code <= 110; ++code) {
    const std::string text = ErrorMessageText(static_cast<ErrorCode>(code));
    // The other codes, 0, 23 to 99, 109 and 110, must give text that is not empty, since back()
    // needs a character, and that has no final newline.
    const bool known = (code >= 1 && code <= 22) || (code >= 100 && code <= 108);
    EXPECT_EQ(text.back() == '\n', known) << code;
  }
}

// Refuse prints the block and also returns 40, so a caller can report and return in one step.
TEST(Refuse, ReportsAndRefuses) {
  unsigned rc = 0;
  EXPECT_EQ(test::CaptureStdout([&] { rc = Refuse(15, ErrorCode::kInvalidSampleCount); }),
            "Ondul: function WavMute.\n       invalid number of samples\n");
  EXPECT_EQ(rc, 40u);
}

}  // namespace
}  // namespace ondul
