// Phase analysis and synthesis, and the vocoder's windows.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "spectral/phase_vocoder.h"
#include "spectral/vocoder_windows.h"
#include "core/sample.h"

namespace ondul::spectral {
namespace {

constexpr std::size_t kN2 = 2048;

struct Phases : testing::Test {
  std::unique_ptr<PhaseMemories> memories = std::make_unique<PhaseMemories>();
  std::vector<double> spectrum = std::vector<double>(2 * kN2, 0.0);
  std::vector<double> polar = std::vector<double>(2 * kN2 + 2, 0.0);
  void Analyse() {
    SpectrumToFrequencies(spectrum.data(), polar.data(), kN2, 2048, 44100, 1, *memories);
  }
  double* P() { return memories->analysis[1]; }
};

TEST_F(Phases, ConstantsOfTheVocoder) {
  Analyse();
  std::vector<double> out(2 * kN2);
  FrequenciesToSpectrum(polar.data(), out.data(), kN2, 2048, 44100, 1, *memories);
  EXPECT_EQ(memories->analysis_spacing, 10.7666015625);
  EXPECT_EQ(memories->synthesis_spacing, 10.7666015625);
  EXPECT_NEAR(memories->analysis_factor, 3.4271157, 1e-7);
  EXPECT_NEAR(memories->synthesis_factor, 0.2917906, 1e-7);
  EXPECT_NEAR(memories->analysis_factor * memories->synthesis_factor, 1.0, 1e-15);
}

TEST_F(Phases, ZeroBinsKeepTheirPhaseAndGetTheBinFrequency) {
  P()[7] = 0.5;
  Analyse();
  EXPECT_EQ(polar[2 * 7], 0.0);
  EXPECT_EQ(polar[2 * 7 + 1], 7 * 10.7666015625);
  EXPECT_EQ(P()[7], 0.5);
}

// Bins 0 and N2 are real: phase 0 when positive, -pi when negative.
TEST_F(Phases, RealBinsAndTheWrapLimit) {
  spectrum[0] = -1.0;
  spectrum[1] = 2.0;
  spectrum[2] = 3.0;  // bin 1, phase 0
  Analyse();
  EXPECT_EQ(P()[0], -kPi);
  EXPECT_EQ(P()[kN2], -0.0);
  EXPECT_EQ(polar[0], 1.0);
  EXPECT_EQ(polar[2 * kN2], 2.0);

  // A difference of exactly 3.141592654 stays; one just above it wraps.
  const double ka = memories->analysis_factor, fa = memories->analysis_spacing;
  P()[1] = -3.141592654;
  Analyse();
  EXPECT_EQ(polar[3], 3.141592654 * ka + fa);
  P()[1] = std::nextafter(-3.141592654, -4.0);
  Analyse();
  EXPECT_NEAR(polar[3], (3.141592654 - 6.2831853) * ka + fa, 1e-9);
}

// A polar buffer passed straight through rebuilds the spectrum, frame after
// frame, since both memories start at zero and see the same frames: to
// within the short 2 pi, 7.2e-9 radians per wrap so far (at most 50 here).
TEST_F(Phases, AnalysisThenSynthesisRebuildsTheSpectrum) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1e-3, 1e-3);
  std::vector<double> out(2 * kN2);
  for (int frame = 0; frame < 50; ++frame) {
    for (double& v : spectrum) v = u(rng);
    Analyse();
    FrequenciesToSpectrum(polar.data(), out.data(), kN2, 2048, 44100, 1, *memories);
    for (std::size_t i = 0; i < 2 * kN2; ++i)
      ASSERT_NEAR(out[i], spectrum[i], 1e-3 * 4e-7) << "frame " << frame << " position " << i;
  }
}

TEST(FrameWindows, HammingScaledForTheOverlap) {
  std::vector<double> a(4096), s(4096);
  BuildFrameWindows(a.data(), s.data(), 4096, 2048);
  double sum = 0;
  for (double v : a) sum += v;
  EXPECT_NEAR(sum, 2.0, 1e-12);
  EXPECT_NEAR(a[0], 7.2353e-05, 1e-9);
  EXPECT_NEAR(a[2048], 9.0441e-04, 1e-8);
  EXPECT_NEAR(s[0], 87.893, 1e-3);
  EXPECT_NEAR(s[2048], 1098.66, 1e-2);
}

TEST(FrameWindows, WindowingWrapsTheOffset) {
  const std::vector<double> in{1, 2, 3, 4}, w{1, 10, 100, 1000};
  std::vector<double> out(4, -1.0);
  WindowIntoFrame(in.data(), w.data(), 4, out.data(), 4, -3);  // offset 1
  EXPECT_EQ(out, (std::vector<double>{4000, 1, 20, 300}));
  std::vector<double> acc{1, 1, 1, 1};
  AccumulateFrame(in.data(), 4, w.data(), acc.data(), 4, 6);  // offset 2
  EXPECT_EQ(acc, (std::vector<double>{4, 41, 101, 2001}));
}

}  // namespace
}  // namespace ondul::spectral
