/*
 * Checks how argument text becomes numbers, keyword matches and file names, and how Args and
 * Result behave at their limits. The text readers take C strings directly, while the argument
 * readers go through Args laid over a local Arg array, where a null pointer with size 0 is an
 * argument left out. A refusal shows both in the return value and, for the pointer and length
 * readers, as a block on standard output that CaptureStdout collects.
 */
#include "rexx/readers.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/capture.h"

namespace ondul {
namespace {

struct PointerCase {
  const char* text;
  bool accepted;
  int32_t value;  // after the scan, starting from 7
};

// Acceptance and value are checked apart: blank text is accepted and "abc" is refused, yet both
// leave 7 in place. The scan stops at the first character that cannot continue a whole number, so
// "6.5536E+4" gives 6.
TEST(ScanPointer, FollowsTheScanfRule) {
  const PointerCase cases[] = {
      {"65536", true, 65536},
      {" 12", true, 12},
      {"\t12", true, 12},
      {"12abc", true, 12},
      {"-12", true, -12},
      {"+12", true, 12},
      {"", true, 7},
      {"   ", true, 7},
      {"abc", false, 7},
      {"-", false, 7},
      {"- 1", false, 7},
      {"x12", false, 7},
      {"2147483647", true, INT32_MAX},
      {"99999999999", true, INT32_MAX},
      {"-99999999999", true, INT32_MIN},
      {"6.5536E+4", true, 6},
  };
  for (const PointerCase& c : cases) {
    // Set again for each case, and not to 0, so that an untouched value differs from a stored
    // zero.
    int32_t v = 7;
    EXPECT_EQ(ScanPointer(c.text, &v), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(ReadWhole, FollowsAtoi) {
  EXPECT_EQ(ReadWhole("  42xyz"), 42);
  EXPECT_EQ(ReadWhole("-5"), -5);
  // Text without digits gives 0, so the result alone cannot tell it from a real "0".
  EXPECT_EQ(ReadWhole("abc"), 0);
  EXPECT_EQ(ReadWhole(""), 0);
  EXPECT_EQ(ReadWhole("12.9"), 12);
  EXPECT_EQ(ReadWhole("1e3"), 1);
}

// Keeping just the low 32 bits would turn 4294967306 into a believable 10, so the cases expect the
// limit instead.
TEST(ReadWhole, ClampsToThe32BitRangeInsteadOfWrapping) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"4294967306", INT32_MAX},  // 10 modulo 2^32
      {"4294967297", INT32_MAX},  // 1 modulo 2^32
      {"99999999999999999999999", INT32_MAX},  // beyond 64 bits too
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"-4294967286", INT32_MIN},  // 10 modulo 2^32
      {"-99999999999999999999999", INT32_MIN},
      {" +4294967306abc", INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadWhole(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadReal, FollowsAtof) {
  EXPECT_DOUBLE_EQ(ReadReal(" 0.5"), 0.5);
  EXPECT_DOUBLE_EQ(ReadReal("1e3"), 1000.0);
  EXPECT_DOUBLE_EQ(ReadReal("-.25x"), -0.25);
  EXPECT_DOUBLE_EQ(ReadReal("word"), 0.0);
}

TEST(InRange, IsInclusiveAndRefusesNan) {
  EXPECT_TRUE(InRange(9.0, -9.0, 9.0));
  EXPECT_TRUE(InRange(-9.0, -9.0, 9.0));
  EXPECT_FALSE(InRange(9.01, -9.0, 9.0));
  // NaN fails every ordered comparison, so a test for "below or above" would let it through.
  EXPECT_FALSE(InRange(ReadReal("nan"), -9.0, 9.0));
}

TEST(MatchesKeyword, IsACaseSensitivePrefix) {
  EXPECT_TRUE(MatchesKeyword("MIX", "MIX"));
  EXPECT_TRUE(MatchesKeyword("MIXED", "MIX"));
  EXPECT_FALSE(MatchesKeyword("mix", "MIX"));
  EXPECT_FALSE(MatchesKeyword("MI", "MIX"));
  EXPECT_FALSE(MatchesKeyword("", "MIX"));
}

TEST(ReadFileName, KeepsLongNamesWholeAndRefusesInnerZeros) {
  const std::string longName(300, 'a');
  // Size 5 counts the zero byte inside "ab\0cd"; the null result keeps the name from being cut to
  // "ab". The entries point into longName, which must outlive args.
  Arg kept[] = {{longName.c_str(), longName.size()}, {"ab\0cd", 5}, {nullptr, 0}};
  Args args(3, kept);
  EXPECT_EQ(ReadFileName(args, 0), longName);
  EXPECT_EQ(ReadFileName(args, 1), nullptr);
  EXPECT_STREQ(ReadFileName(args, 2), "");
}

TEST(ArgumentReaders, ReportTheirRefusal) {
  Arg kept[] = {{"abc", 3}, {"0", 1}, {"-3", 2}, {"12", 2}};
  Args args(4, kept);
  int32_t v = 0;
  EXPECT_EQ(test::CaptureStdout([&] { EXPECT_FALSE(ReadPointerArg(args, 0, 4, &v)); }),
            "Ondul: function WavDropTrac.\n       invalid pointer\n");
  // Zero and -3 share this text: a length must be at least 1.
  const std::string refusal = "Ondul: function WavMute.\n       invalid number of samples\n";
  EXPECT_EQ(test::CaptureStdout([&] {
              EXPECT_FALSE(ReadLengthArg(args, 1, 15, ErrorCode::kInvalidSampleCount, &v));
            }),
            refusal);
  EXPECT_EQ(test::CaptureStdout([&] {
              EXPECT_FALSE(ReadLengthArg(args, 2, 15, ErrorCode::kInvalidSampleCount, &v));
            }),
            refusal);
  EXPECT_EQ(test::CaptureStdout([&] {
              EXPECT_TRUE(ReadLengthArg(args, 3, 15, ErrorCode::kInvalidSampleCount, &v));
            }),
            "");
  EXPECT_EQ(v, 12);
}

TEST(Args, LeftOutAndAbsentArgumentsReadAsEmpty) {
  Arg kept[] = {{"a", 1}, {nullptr, 0}};
  Args args(2, kept);
  EXPECT_TRUE(args.given(0));
  EXPECT_FALSE(args.given(1));
  // Index 2 is past the two entries and reads like one left out.
  EXPECT_FALSE(args.given(2));
  EXPECT_STREQ(args.text(1), "");
  EXPECT_STREQ(args.text(5), "");
}

TEST(Result, NeverWritesPastItsCapacity) {
  Result r;
  const std::string big(1000, 'x');
  r.format("%s", big.c_str());
  // The cut leaves the last place for the closing zero.
  EXPECT_EQ(r.length(), Result::kCapacity - 1);
  EXPECT_EQ(r.text()[Result::kCapacity - 1], '\0');
}

}  // namespace
}  // namespace ondul
