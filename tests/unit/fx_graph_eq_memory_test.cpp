// WavGraphEQ without the memory its work needs, wherever it runs out (the
// taps, the window, the taps' spectrum, a part's buffers): refused with
// ErrorCode 107 in a block that names no function, the trac untouched and
// every block it had obtained given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fx/graph_eq_design.h"
#include "fx/graph_eq_filter.h"
#include "rexx/functions.h"
#include "support/call.h"
#include "support/test_host.h"
#include "trac/sample_space.h"
#include "core/work_memory.h"

namespace ondul {
namespace {

TEST(GraphEqMemory, NoMemoryIsRefusedWith107AndTheTracUntouched) {
  const uint32_t n = 300000;  // long enough for the FFT path at 256 bands
  int32_t pointer = 0;
  ASSERT_EQ(trac::Allocate(n, &pointer), 0);
  trac::Location at;
  ASSERT_TRUE(trac::Locate(pointer, &at));
  for (uint32_t i = 0; i < n; ++i) at.sample[i] = static_cast<int16_t>(i * 7919);
  const std::vector<int16_t> before(at.sample, at.sample + n);
  auto& pool = test::Host().variables;
  pool["G.0"] = std::string("256");
  for (int k = 1; k <= 256; ++k) pool["G." + std::to_string(k)] = std::string("1");
  const std::vector<std::string> call = {std::to_string(pointer), std::to_string(n), "g"};

  const std::size_t taps = sizeof(double) * fx::GraphEqLength(256);
  const std::size_t spectrum = 16 * (fx::FftFir::FftSize(fx::GraphEqLength(256)) / 2 + 1) + 64;
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  for (std::size_t room : {std::size_t{0}, taps, 2 * taps, 2 * taps + spectrum}) {
    SCOPED_TRACE(room);
    SetMemoryLimit(live + room);
    const test::Answer answer = test::Call(fn::WavGraphEQ, call);
    SetMemoryLimit(saved);
    EXPECT_EQ(answer.code, kRefused);
    EXPECT_EQ(answer.printed,
              "Ondul: function Wav\n*** name of function not available ***.\n"
              "       error in allocmem:\n");
    EXPECT_EQ(answer.result, "");
    EXPECT_EQ(LiveBytes(), live);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), at.sample));
  }
  const test::Answer answer = test::Call(fn::WavGraphEQ, call);
  EXPECT_EQ(answer.result, "0");
  EXPECT_FALSE(std::equal(before.begin(), before.end(), at.sample));
  EXPECT_EQ(LiveBytes(), live);
  trac::Release(pointer);
  for (int k = 0; k <= 256; ++k) pool.erase("G." + std::to_string(k));
}

}  // namespace
}  // namespace ondul
