// The stem cursor and ReadStem against the map-based pool of the test host.
// Scripts under the real interpreter cover the reading convention itself.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "rexx/host.h"
#include "rexx/stem.h"
#include "support/capture.h"
#include "support/test_host.h"

namespace ondul {
namespace {

// The index is set after PrepareStemCursor and before NameStemElement, which builds the name
// inside the cursor; the returned string outlives that local cursor.
std::string ElementName(const std::string& stem, int32_t index) {
  StemCursor cursor;
  PrepareStemCursor(stem.data(), stem.size(), kStemMaxValues, &cursor);
  cursor.index = index;
  NameStemElement(&cursor);
  return cursor.name;
}

TEST(StemCursor, UpperCaseAndOneFinalDot) {
  EXPECT_EQ(ElementName("delay", 0), "DELAY.0");
  EXPECT_EQ(ElementName("DELAY.", 12), "DELAY.12");
  // Only a dot at the very end counts as the stem's own: the inner one stays and another goes in
  // before the index.
  EXPECT_EQ(ElementName("a.b", 256), "A.B.256");
  EXPECT_EQ(ElementName("x\xe9y", 1), "X\xe9Y.1");  // only a to z change case
  EXPECT_EQ(ElementName("", 3), ".3");
}

// Element 256 of the longest readable name fills the 256-character field.
TEST(StemCursor, NameTooLongForTheFieldIsRefusedWithoutARequest) {
  for (const bool with_dot : {false, true}) {
    const std::string fits = std::string(251, 'S') + (with_dot ? "." : "");
    const std::string too_long = std::string(252, 'S') + (with_dot ? "." : "");
    // Element 0 exists for both stems, so the refusal below cannot be mistaken for a variable
    // missing from the pool.
    test::Host().Set(std::string(251, 'S') + ".0", "1");
    test::Host().Set(std::string(252, 'S') + ".0", "1");

    StemCursor cursor;
    float v = 0;
    PrepareStemCursor(fits.data(), fits.size(), kStemMaxValues, &cursor);
    EXPECT_EQ(ReadStem(&cursor, &v), 0u);
    cursor.index = 256;
    // 251 letters, one dot and the three digits of 256 make 255 characters.
    EXPECT_EQ(NameStemElement(&cursor), 255u);

    PrepareStemCursor(too_long.data(), too_long.size(), kStemMaxValues, &cursor);
    unsigned status = 0;
    // Element 0 would need only 252 + 1 + 1 = 254 characters, yet it is refused: the stem must
    // leave room for the longest index, not just the current one.
    const std::string out = test::CaptureStdout([&] { status = ReadStem(&cursor, &v); });
    EXPECT_EQ(status, host::kPoolBadName);
    EXPECT_EQ(out,
              "Ondul: function Wav\n*** name of function not available ***.\n"
              "       Error in REXX variable pool interface:\n");
  }
}

TEST(StemCursor, NameWithAZeroInsideCannotReachAnotherVariable) {
  test::Host().Set("AB.0", "1");
  // sizeof counts these four characters and no closing zero. Were the name cut at the inner zero,
  // AB.0 would be found and the status would be 0.
  const char name[] = {'A', 'B', '\0', 'C'};
  StemCursor cursor;
  PrepareStemCursor(name, sizeof name, kStemMaxValues, &cursor);
  float v = 0;
  unsigned status = 0;
  test::CaptureStdout([&] { status = ReadStem(&cursor, &v); });
  EXPECT_EQ(status, host::kPoolBadName);
}

TEST(ReadStem, ValuesAsSinglePrecisionNumbers) {
  // A leading blank and trailing text are passed over, text without a number reads as 0, and 1e39
  // exceeds the largest float, about 3.4e38, so it becomes infinity.
  struct Case {
    const char* text;
    float value;
  } cases[] = {{"1e3", 1000.0f}, {"0.1", 0.1f}, {" -2.5xyz", -2.5f},
               {"seven", 0.0f},  {"", 0.0f},    {"1e39", INFINITY}};
  StemCursor cursor;
  PrepareStemCursor("V", 1, kStemMaxValues, &cursor);
  for (const Case& c : cases) {
    test::Host().Set("V.1", c.text);
    cursor.index = 1;
    float v = -1;
    EXPECT_EQ(ReadStem(&cursor, &v), 0u) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(ReadStem, FailuresAnswerThePoolStatus) {
  test::Host().Set("W.1", std::string(256, '7'));
  test::Host().Set("W.2", std::string(257, '7'));
  StemCursor cursor;
  PrepareStemCursor("w", 1, kStemMaxValues, &cursor);
  float v = 0;
  cursor.index = 1;
  EXPECT_EQ(ReadStem(&cursor, &v), 0u);
  cursor.index = 2;
  EXPECT_EQ(ReadStem(&cursor, &v), host::kPoolTruncated);
  cursor.index = 3;
  EXPECT_EQ(ReadStem(&cursor, &v), host::kPoolNewVariable);
}

TEST(ReadStemValues, ReadsOneToCountAndReportsTheFirstFailure) {
  test::Host().Set("G.1", "0.5");
  test::Host().Set("G.2", "2");
  // The host outlives each test, so an element left behind by another one would let the third read
  // succeed.
  test::Host().variables.erase("G.3");
  StemCursor cursor;
  PrepareStemCursor("g.", 2, kStemMaxValues, &cursor);
  float values[3] = {};
  EXPECT_TRUE(ReadStemValues(&cursor, 2, 31, values));
  EXPECT_EQ(values[0], 0.5f);
  EXPECT_EQ(values[1], 2.0f);
  bool ok = true;
  // Three elements are asked for and the third is missing; its pool status is the 1 in the
  // message.
  const std::string out = test::CaptureStdout([&] { ok = ReadStemValues(&cursor, 3, 31, values); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out,
            "Ondul: function WavGraphEQ.\n       error accessing stem\n"
            "       RexxVariablePool rc:1\n");
}

}  // namespace
}  // namespace ondul
