// WavGraphEQ without the memory its work needs. Where the taps or the
// window of their design cannot be had, the call is refused with ErrorCode
// 107 in a block that names no function, the trac untouched; where only the
// FFT path's memory (the taps' spectrum, a part's buffers) cannot be had, the
// direct form does the call and stores the samples of the definition. Either
// way every block the call obtained is given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fx/graph_eq_design.h"
#include "fx/graph_eq_direct.h"
#include "fx/graph_eq_filter.h"
#include "rexx/functions.h"
#include "support/call.h"
#include "support/test_host.h"
#include "support/trac.h"
#include "core/work_memory.h"

namespace ondul {
namespace {

// Band gains that shape the spectrum, exact in the stem's text and as floats.
double Gain(int band) { return (band % 5) * 0.25; }

TEST(GraphEqMemory, FallsBackToTheDirectFormElseRefusesWith107) {
  constexpr int kBands = 32;
  const uint32_t n = 3000;  // long enough for the FFT path, past the filter's delay
  const std::size_t length = fx::GraphEqLength(kBands);
  test::PatternedTrac trac(n);
  std::vector<int16_t> defined(trac.samples, trac.samples + n);
  {
    std::vector<double> gains(kBands);
    for (int k = 0; k < kBands; ++k) gains[k] = Gain(k);
    std::vector<double> taps(length);
    ASSERT_TRUE(fx::DesignGraphEq(gains, taps));
    fx::GraphEqFilter filter;
    ASSERT_TRUE(filter.Prepare(taps, n));
    ASSERT_TRUE(filter.fast());
    fx::FilterDirect(defined, taps);
  }
  ASSERT_NE(defined, trac.Contents());
  auto& pool = test::Host().variables;
  pool["G.0"] = std::to_string(kBands);
  for (int k = 1; k <= kBands; ++k) pool["G." + std::to_string(k)] = std::to_string(Gain(k - 1));
  const std::vector<std::string> call = {trac.Pointer(), std::to_string(n), "g"};

  constexpr std::size_t kAll = SIZE_MAX;
  const std::size_t taps = sizeof(double) * length;
  const std::size_t spectrum = 16 * (fx::FftFir::FftSize(length) / 2 + 1) + 64;
  struct Case {
    std::size_t room;
    bool refused;
  } cases[] = {
      {0, true},                     // no taps
      {taps, true},                  // no window for their design
      {2 * taps, false},             // no spectrum of the taps
      {2 * taps + spectrum, false},  // no buffers for the part
      {kAll, false},                 // all it asks for: the FFT path
  };
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    for (uint32_t i = 0; i < n; ++i) trac.samples[i] = test::PatternedTrac::Pattern(i);
    SetMemoryLimit(c.room == kAll ? saved : live + c.room);
    const test::Answer answer = test::Call(fn::WavGraphEQ, call);
    SetMemoryLimit(saved);
    EXPECT_EQ(LiveBytes(), live);
    if (c.refused) {
      EXPECT_EQ(answer.code, kRefused);
      EXPECT_EQ(answer.printed,
                "Ondul: function Wav\n*** name of function not available ***.\n"
                "       error in allocmem:\n");
      EXPECT_EQ(answer.result, "");
      EXPECT_TRUE(trac.Untouched());
    } else {
      EXPECT_EQ(answer.code, kAccepted);
      EXPECT_EQ(answer.printed, "");
      EXPECT_EQ(answer.result, "0");
      EXPECT_EQ(trac.Contents(), defined);
    }
  }
  for (int k = 0; k <= kBands; ++k) pool.erase("G." + std::to_string(k));
}

}  // namespace
}  // namespace ondul
