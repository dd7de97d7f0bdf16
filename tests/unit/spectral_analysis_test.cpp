// The analysis into stem elements: order and form of the elements, and every
// way the call is refused, against the map-based pool of the test host.
// Scripts under the real interpreter cover the spectra themselves.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rexx/call.h"
#include "rexx/host.h"
#include "rexx/stem.h"
#include "spectral/analyze_into_stem.h"
#include "spectral/spectrum_analysis.h"
#include "support/capture.h"
#include "support/test_host.h"
#include "core/work_memory.h"

namespace ondul::spectral {
namespace {

struct Element {
  int32_t index;
  double value;
  double position;
};

struct Collect final : ElementSink {
  std::vector<Element> elements;
  bool Write(int32_t index, double value, double position) override {
    elements.push_back({index, value, position});
    return true;
  }
};

TEST(AnalyzeSpectrum, ElementsInAscendingOrderThenElementZero) {
  std::vector<int16_t> block(65536, 100);
  for (const int layout : {0, 1, 4}) {
    Collect sink;
    ASSERT_EQ(AnalyzeSpectrum(block, LayoutNumber(layout), sink), AnalysisStatus::kDone);
    const std::vector<Element>& e = sink.elements;
    const std::size_t written = e.size() - 1;
    for (std::size_t k = 0; k < written; ++k) ASSERT_EQ(e[k].index, static_cast<int32_t>(k + 1));
    EXPECT_EQ(e.back().index, 0);
    EXPECT_EQ(e.back().value, static_cast<double>(written));
    EXPECT_EQ(e.back().position, 0.0);
    if (layout == 0) {
      // Bin i at position i; bin 0 carries the squared DC magnitude.
      EXPECT_EQ(written, 32768u);
      EXPECT_NEAR(e[0].value, 40000.0, 1e-6);
      EXPECT_EQ(e[0].position, 0.0);
      EXPECT_EQ(e[5].position, 5.0);
    } else {
      // sum^2 / count at the band's edge: the first band holds the DC bin.
      EXPECT_EQ(e[0].position, 20.0);
      EXPECT_NEAR(e[0].value, 200.0 * 200.0 / (layout == 1 ? 5 : 31), 1e-6);
    }
  }
}

StemCursor Cursor(const std::string& stem) {
  StemCursor cursor;
  PrepareStemCursor(stem.data(), stem.size(), kLargestElementIndex, &cursor);
  return cursor;
}

// The tables, then the sample buffer, then the magnitudes, from the
// library's work memory: each refused in turn refuses the call with
// ErrorCode 107 in a block that names no function, after the table's own
// line, sets no element and leaves no block live.
TEST(AnalyzeIntoStem, MemoryThatCannotBeHadRefusesWith107AndKeepsNothing) {
  const std::string block107 =
      "Ondul: function Wav\n*** name of function not available ***.\n       error in allocmem:\n";
  constexpr std::size_t n = 8192;
  struct Case {
    std::size_t room;  // the blocks before the one refused
    std::string printed;
  };
  const std::size_t sine_table = n * sizeof(double), positions = n / 2 * sizeof(int32_t),
                    buffer = n * sizeof(double);
  const Case cases[] = {
      {0, "Error allocating memory for Sine table.\n" + block107},
      {sine_table, "Error allocating memory for BitReversed.\n" + block107},
      {sine_table + positions, block107},
      {sine_table + positions + buffer, block107},
  };
  const std::vector<int16_t> block(n, 7);
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    test::Host().variables.clear();
    StemCursor cursor = Cursor("spec");
    Result result;
    unsigned rc = 0;
    SetMemoryLimit(live + c.room);
    const std::string out = test::CaptureStdout(
        [&] { rc = AnalyzeIntoStem(block, LayoutNumber(1), &cursor, 26, result); });
    SetMemoryLimit(saved);
    EXPECT_EQ(rc, kRefused);
    EXPECT_EQ(out, c.printed);
    EXPECT_FALSE(result.written());
    EXPECT_TRUE(test::Host().variables.empty());
    EXPECT_EQ(LiveBytes(), live);
  }
  // With room for all four the call is answered, and gives them all back.
  SetMemoryLimit(live + sine_table + positions + buffer + n / 2 * sizeof(double));
  StemCursor cursor = Cursor("spec");
  Result result;
  const unsigned rc = AnalyzeIntoStem(block, LayoutNumber(1), &cursor, 26, result);
  SetMemoryLimit(saved);
  EXPECT_EQ(rc, kAccepted);
  EXPECT_STREQ(result.text(), "0.000000");
  EXPECT_EQ(LiveBytes(), live);
}

// An invalid name, or a pool out of memory, at element 5: elements 1 to 4
// stay set, element 0 is not set.
TEST(AnalyzeIntoStem, APoolRefusalStopsTheWritesAndLeavesElementZeroUnset) {
  for (const unsigned answer : {host::kPoolBadName, 16u}) {
    test::Host().variables.clear();
    test::Host().refused_sets = {{"SPEC.5", answer}};
    const std::vector<int16_t> block(8192, 0);
    StemCursor cursor = Cursor("spec");
    Result result;
    unsigned rc = 0;
    const std::string out = test::CaptureStdout(
        [&] { rc = AnalyzeIntoStem(block, LayoutNumber(1), &cursor, 26, result); });
    test::Host().refused_sets.clear();
    EXPECT_EQ(rc, kRefused);
    EXPECT_EQ(out,
              "Ondul: function WavAnalyze.\n       Error in REXX variable pool interface:\n"
              "       RexxVariablePool rc:" +
                  std::to_string(answer) + "\n");
    EXPECT_STREQ(result.text(), "100");
    std::map<std::string, std::string> expected;
    for (const char* name : {"SPEC.1", "SPEC.2", "SPEC.3", "SPEC.4"}) expected[name] = "0.000000";
    EXPECT_EQ(test::Host().variables, expected);
  }
}

TEST(AnalyzeIntoStem, UnusableStemNamesAreRefusedAsInvalidNames) {
  Result result;
  const std::string out =
      test::CaptureStdout([&] { EXPECT_EQ(RefuseUnusableStem(26, result), kRefused); });
  EXPECT_EQ(out,
            "Ondul: function WavAnalyze.\n       Error in REXX variable pool interface:\n"
            "       RexxVariablePool rc:8\n");
  EXPECT_STREQ(result.text(), "100");
  // Five index digits must fit after the name and its dot.
  EXPECT_TRUE(Cursor(std::string(249, 'S')).usable);
  EXPECT_TRUE(Cursor(std::string(249, 'S') + ".").usable);
  EXPECT_FALSE(Cursor(std::string(250, 'S')).usable);
  EXPECT_FALSE(Cursor(std::string(250, 'S') + ".").usable);
}

TEST(WriteStemElement, SquareRootAbovePositionZeroAndSixDecimals) {
  test::Host().variables.clear();
  struct Case {
    int32_t index;
    double value;
    double position;
    const char* text;
  };
  for (const Case& c : {Case{1, 40000.0, 0.0, "40000.000000"},
                        {2, 40000.0, 1.0, "200.000000"},
                        {3, 2.0, 20.0, "1.414214"},
                        {4, 2.0, -1.0, "2.000000"},
                        {5, 0.0, 7.0, "0.000000"},
                        {0, 32768.0, 0.0, "32768.000000"}}) {
    StemCursor cursor = Cursor("Spec.");
    cursor.index = c.index;
    EXPECT_EQ(WriteStemElement(&cursor, c.value, c.position, 26), 0u);
    EXPECT_EQ(test::Host().variables["SPEC." + std::to_string(c.index)], c.text);
  }
  // The widest "%f" text is set whole.
  StemCursor cursor = Cursor("big");
  cursor.index = 1;
  EXPECT_EQ(WriteStemElement(&cursor, 1e300, 0.0, 26), 0u);
  EXPECT_EQ(test::Host().variables["BIG.1"].size(), 301u + 7u);
}

}  // namespace
}  // namespace ondul::spectral
