// Layout selection and the band walk: which bins each band holds.
#include "spectral/band_layouts.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondul::spectral {
namespace {

// Text that matches no keyword selects layout 1, whether it is in the wrong case, too short, empty
// or led by a blank. "TERZ\0LIN" already matches on TER, so what follows the zero byte plays no
// part.
TEST(BandLayouts, KeywordsAreCaseSensitivePrefixesOfThreeCharacters) {
  struct Case {
    const char* band;
    int layout;
  };
  for (const Case& c : {Case{"OTTAVE", 1},
                        {"OTT", 1},
                        {"OTTxyz", 1},
                        {"TERZE", 2},
                        {"TER", 2},
                        {"CROMATICA", 3},
                        {"CRO!", 3},
                        {"LOGARITMICA", 4},
                        {"LOG", 4},
                        {"LINEARE", 0},
                        {"LIN", 0},
                        {"LINxyz", 0},
                        {"Lin", 1},
                        {"lineare", 1},
                        {"ottave", 1},
                        {"OT", 1},
                        {"", 1},
                        {" OTT", 1},
                        {"TERZ\0LIN", 2}})
    EXPECT_EQ(SelectBandLayout(c.band).number, c.layout) << "'" << c.band << "'";
  // Indexed by layout number. A new layout needs an entry here too, or the loop would read past
  // the array.
  const int n[] = {65536, 8192, 16384, 32768, 65536};
  for (int layout = 0; layout < kLayoutCount; ++layout)
    EXPECT_EQ(LayoutNumber(layout).n, n[layout]);
}

// The four vectors run in parallel: index k describes band k + 1.
struct Walked {
  std::vector<int32_t> first_bin;  // first bin of each delivered band
  std::vector<int32_t> bins;       // bins in it
  // The count delivered with the band; in the first band it is one more than the bins summed.
  std::vector<int32_t> count;
  std::vector<double> edge;
};

// Walks all-ones magnitudes: each band's sum is its number of bins.
Walked Walk(int layout_number) {
  const BandLayout& layout = LayoutNumber(layout_number);
  const std::vector<double> ones(static_cast<std::size_t>(layout.n / 2), 1.0);
  Walked w;
  // With magnitudes of 1, the sums so far give the next band's first bin: band 1 sums to 4, so
  // band 2 starts at bin 4.
  int32_t next = 0;
  EXPECT_TRUE(WalkBands(layout, ones, [&](const Band& band) {
    w.first_bin.push_back(next);
    w.bins.push_back(static_cast<int32_t>(band.sum));
    w.count.push_back(band.count);
    w.edge.push_back(band.edge);
    next += static_cast<int32_t>(band.sum);
    return true;
  }));
  return w;
}

int SingleBinBands(const Walked& w) {
  int single = 0;
  for (const int32_t b : w.bins) single += b == 1;
  return single;
}

TEST(BandWalk, OctavesHaveElevenBandsWithEdgesTwentyTo20480) {
  const Walked w = Walk(1);
  ASSERT_EQ(w.bins.size(), 11u);
  // Doubling 20 is exact in a double, so the edges can be compared for equality.
  for (std::size_t k = 0; k < 11; ++k) EXPECT_EQ(w.edge[k], 20.0 * (1 << k));
  EXPECT_EQ(w.bins[0], 4);  // bins 0 to 3; bin 4 (21.53 Hz) closes it
  EXPECT_EQ(w.count[0], 5);
  EXPECT_EQ(w.first_bin[1], 4);
  EXPECT_EQ(w.bins[1], 4);  // bins 4 to 7
  EXPECT_EQ(w.count[1], 4);
  EXPECT_EQ(w.first_bin[6], 119);  // band 7: bins 119 to 237
  EXPECT_EQ(w.bins[6], 119);
}

TEST(BandWalk, CountsOfTheFourBandLayouts) {
  struct Case {
    int layout;
    std::size_t bands;
    int32_t first_count;
    int single_bin_bands;
  };
  // Fields are the layout, its number of bands, the first band's count and how many bands hold a
  // single bin.
  for (const Case& c : {Case{1, 11, 5, 0}, {2, 31, 9, 0}, {3, 122, 16, 9}, {4, 324, 31, 42}}) {
    const Walked w = Walk(c.layout);
    EXPECT_EQ(w.bins.size(), c.bands) << "layout " << c.layout;
    EXPECT_EQ(w.count[0], c.first_count) << "layout " << c.layout;
    EXPECT_EQ(w.bins[0] + 1, c.first_count) << "layout " << c.layout;
    for (std::size_t k = 1; k < w.bins.size(); ++k)
      ASSERT_EQ(w.count[k], w.bins[k]) << "layout " << c.layout << ", band " << k + 1;
    EXPECT_EQ(SingleBinBands(w), c.single_bin_bands) << "layout " << c.layout;
  }
  // 31 bands make 30 steps of 2^(1/3), which is ten octaves: 20 * 1024 = 20480. The factor is not
  // exact in binary, hence the tolerance.
  EXPECT_NEAR(Walk(2).edge.back(), 20480.0, 1e-6);
}

TEST(BandWalk, NarrowBandsHoldOneBinEachWhileEdgesLag) {
  const Walked semitones = Walk(3);
  // Bins lie 44100 / 32768 = 1.346 Hz apart. Band 2 ends at 21.19 Hz, so it takes bin 15 (20.19
  // Hz) but not bin 16 (21.53 Hz).
  for (std::size_t k = 1; k <= 5; ++k) {  // bands 2 to 6: bins 15 to 19
    EXPECT_EQ(semitones.first_bin[k], static_cast<int32_t>(14 + k));
    EXPECT_EQ(semitones.bins[k], 1);
  }
  EXPECT_EQ(semitones.first_bin[6], 20);  // band 7: bins 20 and 21
  EXPECT_EQ(semitones.bins[6], 2);

  const Walked fine = Walk(4);
  EXPECT_EQ(fine.bins[0], 30);             // bins 0 to 29
  // Bins are 0.673 Hz apart, but the edges at first grow by only about 0.44 Hz, so an edge can
  // fall below its band's opening bin. Band 4 ends at 21.34 Hz and still takes bin 32 at 21.53 Hz,
  // so no band is left empty.
  for (std::size_t k = 1; k <= 38; ++k) {  // bands 2 to 39: bins 30 to 67
    ASSERT_EQ(fine.first_bin[k], static_cast<int32_t>(29 + k));
    ASSERT_EQ(fine.bins[k], 1);
  }
  // By band 40 the edges have caught up: 46.55 Hz covers bin 68 (45.76 Hz) and bin 69 (46.43 Hz).
  EXPECT_GT(fine.bins[39], 1);
}

// Edges are carried from band to band, so rounding accumulates as it does in
// the walk's own arithmetic.
TEST(BandWalk, EdgesGrowByTheirFactorFromTheEdgeBefore) {
  const Walked w = Walk(4);
  double edge = 20.0;
  for (std::size_t k = 0; k < w.edge.size(); ++k) {
    ASSERT_EQ(w.edge[k], edge) << "band " << k + 1;
    // Multiplying step by step matters: 20 * 2^(k/32) worked out directly could differ in the last
    // bits and fail the exact comparison.
    edge *= std::pow(2.0, 0.03125);
  }
}

TEST(BandWalk, StopsWhenTheReceiverSaysSo) {
  const std::vector<double> ones(4096, 1.0);
  int delivered = 0;
  // The receiver returns true for bands 1 and 2 and false for band 3. The walk must then return
  // false without delivering a fourth.
  EXPECT_FALSE(WalkBands(LayoutNumber(1), ones, [&](const Band&) { return ++delivered < 3; }));
  EXPECT_EQ(delivered, 3);
}

}  // namespace
}  // namespace ondul::spectral
