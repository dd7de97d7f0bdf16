// The pieces of the sound-file import and export that need no file: format
// names and choices, the options, the choice of channels, and the reduction
// to 16 bits.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_format.h"
#include "audio/audio_import.h"
#include "audio/dither.h"
#include "audio/export_options.h"

namespace ondul::audio {
namespace {

// Each row joins a libsndfile container and an encoding in one format word, and the two names must
// come out of it separately. Vorbis and MP3 expect 0 bits, as their samples have no fixed width,
// and the last row, whose bits match neither table, must give "UNKNOWN" and 0 instead of a null
// pointer.
TEST(AudioFormat, LibsndfileNamesAndBits) {
  struct Case {
    int format;
    const char* container;
    const char* encoding;
    int bits;
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV", "PCM_16", 16},
      {SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, "WAVEX", "PCM_24", 24},
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAV", "FLOAT", 32},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "WAV", "PCM_U8", 8},
      {SF_FORMAT_AIFF | SF_FORMAT_PCM_32, "AIFF", "PCM_32", 32},
      {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "OGG", "VORBIS", 0},
      {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "MPEG", "MPEG_LAYER_III", 0},
      {0x7f0000 | 0x00ff, "UNKNOWN", "UNKNOWN", 0},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ContainerName(c.format), c.container);
    EXPECT_STREQ(EncodingName(c.format), c.encoding);
    EXPECT_EQ(EncodingBits(c.format), c.bits) << c.encoding;
  }
}

TEST(AudioFormat, FramesAtTheTracRateAreRounded) {
  // The count is scaled by 44100 / rate and rounded to the nearest frame: 480000 * 44100 / 48000 =
  // 441000.
  EXPECT_EQ(FramesAtTracRate(480000, 48000), 441000);
  EXPECT_EQ(FramesAtTracRate(1, 48000), 1);  // 0.91875
  EXPECT_EQ(FramesAtTracRate(1, 96000), 0);  // 0.459
  EXPECT_EQ(FramesAtTracRate(12345, 44100), 12345);
  EXPECT_EQ(FramesAtTracRate(0, 22050), 0);
  // From 8000 Hz the count would grow 5.5125 times, past what 64 bits hold, so the answer must
  // stay at the largest value and not wrap round.
  EXPECT_EQ(FramesAtTracRate(INT64_MAX, 8000), INT64_MAX);
  // A rate of 0 must answer 0 frames and not divide by it.
  EXPECT_EQ(FramesAtTracRate(100, 0), 0);
}

// Checks that the keyword, the format word and the file extension agree with one another, in both
// directions for the keyword, so a format added to one lookup but not to the others shows up here
// once it has a row.
TEST(AudioFormat, ExportFormatByKeywordOrExtension) {
  constexpr int kPcm16 = SF_FORMAT_PCM_16;
  const int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS, opus = SF_FORMAT_OGG | SF_FORMAT_OPUS;
  const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  struct Case {
    const char* word;
    int format;
    std::vector<const char*> extensions;
  } cases[] = {
      {"WAV", SF_FORMAT_WAV | kPcm16, {"wav"}},
      {"AIFF", SF_FORMAT_AIFF | kPcm16, {"aif", "aiff"}},
      {"FLAC", SF_FORMAT_FLAC | kPcm16, {"flac"}},
      {"OGG", vorbis, {"ogg", "oga"}},
      {"OPUS", opus, {"opus"}},
      {"MP3", mp3, {"mp3"}},
      {"AU", SF_FORMAT_AU | kPcm16, {"au", "snd"}},
      {"CAF", SF_FORMAT_CAF | kPcm16, {"caf"}},
      {"W64", SF_FORMAT_W64 | kPcm16, {"w64"}},
      {"RF64", SF_FORMAT_RF64 | kPcm16, {"rf64"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(ExportFormatForKeyword(c.word), c.format);
    EXPECT_STREQ(ExportFormatWord(c.format), c.word);
    // Opus has no 44100 Hz mode, so it alone of these formats is expected at 48000 Hz.
    EXPECT_EQ(ExportRate(c.format), c.format == opus ? 48000 : 44100);
    // libsndfile writes each at its rate.
    SF_INFO info{};
    info.samplerate = ExportRate(c.format);
    info.channels = 2;
    info.format = c.format;
    EXPECT_TRUE(sf_format_check(&info));
    // Any case: as written, in capitals, capitalised.
    for (const std::string lower : c.extensions) {
      std::string upper = lower;
      // The cast to unsigned char comes first because toupper is undefined for a negative char.
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      const std::string mixed = upper.substr(0, 1) + lower.substr(1);
      // For "flac" the names are dir/take.flac, TAKE.FLAC and a.b.Flac; the last one shows that
      // the text after the final dot decides, not that after the first.
      for (const std::string& name : {"dir/take." + lower, "TAKE." + upper, "a.b." + mixed})
        EXPECT_EQ(ExportFormatForName(name), c.format) << name;
    }
  }
  // Keywords must match whole and in capitals: a lower-case word, a shortened one and a lengthened
  // one are all refused, and so is VORBIS, which names an encoding where the keyword is OGG.
  for (const char* word : {"flac", "FLA", "FLACX", "", "MP4", "VORBIS", "M4A"})
    EXPECT_FALSE(ExportFormatForKeyword(word).has_value()) << word;
  // No extension, an unknown one, or a dot in a directory only: no format.
  for (const char* name : {"take", "take.xyz", "take.m4a", "take.opus.txt", "take.", "-",
                           "dir.flac/take", ".mp3/x"})
    EXPECT_FALSE(ExportFormatForName(name).has_value()) << name;
}

// The opposite conversion to FramesAtTracRate, scaling by rate / 44100: 441000 frames become
// 480000 at 48000 Hz, the first row of that test read backwards.
TEST(AudioFormat, FramesFromTheTracRateAreRounded) {
  EXPECT_EQ(FramesFromTracRate(441000, 48000), 480000);
  EXPECT_EQ(FramesFromTracRate(1000, 48000), 1088);  // 1088.4
  EXPECT_EQ(FramesFromTracRate(1, 48000), 1);
  EXPECT_EQ(FramesFromTracRate(12345, 44100), 12345);
  EXPECT_EQ(FramesFromTracRate(0, 48000), 0);
}

// Each word with its value, the formats it applies to, and the reason a
// refusal gives.
TEST(ExportOptions, WordsValuesAndTheFormatsTheyApplyTo) {
  const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16, flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  const int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS, opus = SF_FORMAT_OGG | SF_FORMAT_OPUS;
  const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  struct Case {
    const char* text;
    int format;
    double quality;  // below 0: not given
    // 0 stands for no constant bit rate given, as in the rows without a CBR word.
    int cbr;
    const char* refused;  // the reason; null when taken
  } cases[] = {
      {"", wav, -1, 0, nullptr},
      {"  ", mp3, -1, 0, nullptr},
      {"QUALITY=0", vorbis, 0, 0, nullptr},
      {" QUALITY=1 ", opus, 1, 0, nullptr},
      {"QUALITY=.25", flac, 0.25, 0, nullptr},
      {"QUALITY=0.5", mp3, 0.5, 0, nullptr},
      {"QUALITY=0.2 QUALITY=0.7", vorbis, 0.7, 0, nullptr},  // the last stands
      {"CBR=32", mp3, -1, 32, nullptr},
      {"CBR=320", mp3, -1, 320, nullptr},
      {"QUALITY=1.5", vorbis, 0, 0, "QUALITY=1.5: a quality is a number from 0 to 1"},
      {"QUALITY=-0", vorbis, 0, 0, nullptr},
      {"QUALITY=-0.1", vorbis, 0, 0, "QUALITY=-0.1: a quality is a number from 0 to 1"},
      {"QUALITY=", vorbis, 0, 0, "QUALITY=: a quality is a number from 0 to 1"},
      {"QUALITY=nan", vorbis, 0, 0, "QUALITY=nan: a quality is a number from 0 to 1"},
      {"QUALITY=0.5x", vorbis, 0, 0, "QUALITY=0.5x: a quality is a number from 0 to 1"},
      {"QUALITY=0.5", wav, 0, 0, "QUALITY=0.5: WAV has no quality setting"},
      {"CBR=100", mp3, 0, 0,
       "CBR=100: the rates are 32 40 48 56 64 80 96 112 128 160 192 224 256 320"},
      {"CBR=128k", mp3, 0, 0,
       "CBR=128k: the rates are 32 40 48 56 64 80 96 112 128 160 192 224 256 320"},
      {"CBR=128", vorbis, 0, 0, "CBR=128: a constant bit rate is for MP3 only"},
      {"CBR=128", opus, 0, 0, "CBR=128: a constant bit rate is for MP3 only"},
      {"CBR=128 QUALITY=0.5", mp3, 0, 0,
       "QUALITY with CBR: a constant bit rate has no quality setting"},
      {"quality=0.5", vorbis, 0, 0, "quality=0.5: no such option"},
      {"VBR", mp3, 0, 0, "VBR: no such option"},
      {"NODITHER", wav, 0, 0, "NODITHER: no such option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExportOptions o;
    Reason reason;
    // A null refused column means the text must be accepted. ASSERT leaves the whole test at the
    // first row that differs, since the checks below would then read options or a reason that were
    // not set as expected.
    ASSERT_EQ(ParseExportOptions(c.text, c.format, &o, &reason), c.refused == nullptr)
        << reason.text();
    if (c.refused != nullptr) {
      EXPECT_STREQ(reason.text(), c.refused);
      // A refused row is judged by its reason alone, so the zeros in its quality and cbr columns
      // are fillers that are never compared.
      continue;
    }
    // The comparison is exact, so 0.7 read from the text must be the same double as the literal
    // 0.7. "QUALITY=-0" passes too, because -0.0 equals 0.0.
    EXPECT_EQ(o.quality, c.quality);
    EXPECT_EQ(o.cbr_kbps, c.cbr);
  }
}

TEST(ImportOptions, WordsAndChannelLists) {
  struct Case {
    const char* text;
    bool ok;
    Rounding rounding;
    // The channels as the user writes them, counted from 1; a count of 0 means that no choice was
    // made.
    int count, first, second;
  } cases[] = {
      {"", true, Rounding::kDither, 0, 0, 0},
      {"  ", true, Rounding::kDither, 0, 0, 0},
      {"NODITHER", true, Rounding::kNearest, 0, 0, 0},
      {" CHANNELS=3 ", true, Rounding::kDither, 1, 3, 0},
      {"CHANNELS=2,1 NODITHER", true, Rounding::kNearest, 2, 2, 1},
      {"nodither", false, Rounding::kDither, 0, 0, 0},
      {"NODITHERX", false, Rounding::kDither, 0, 0, 0},
      {"CHANNELS=", false, Rounding::kDither, 0, 0, 0},
      {"CHANNELS=0", false, Rounding::kDither, 0, 0, 0},
      {"CHANNELS=1,2,3", false, Rounding::kDither, 0, 0, 0},
      {"CHANNELS=1,", false, Rounding::kDither, 0, 0, 0},
      {"CHANNELS=a", false, Rounding::kDither, 0, 0, 0},
      {"CHANNELS=-1", false, Rounding::kDither, 0, 0, 0},
      {"MIX", false, Rounding::kDither, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ImportOptions o;
    ASSERT_EQ(ParseImportOptions(c.text, &o), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(o.rounding, c.rounding);
    EXPECT_EQ(o.chosen_count, c.count);
    // Only the first chosen_count entries are compared; the zeros in the other columns are
    // fillers.
    if (c.count > 0) {
      EXPECT_EQ(o.chosen[0], c.first);
    }
    if (c.count > 1) {
      EXPECT_EQ(o.chosen[1], c.second);
    }
  }
}

// Options count channels from 1 but the plan's picks count from 0, so CHANNELS=5,6 must give picks
// 4 and 5. Mixing is expected only where two channels are picked for a single trac, whether they
// come from a stereo file or from a choice such as CHANNELS=1,2 out of six.
TEST(ImportChannels, WholeFileChosenChannelsAndMixdown) {
  struct Case {
    int file_channels;
    const char* options;
    bool two_tracs;
    bool ok;
    int picked, first, second;
    bool mix;
  } cases[] = {
      {1, "", false, true, 1, 0, 0, false},
      {1, "", true, true, 1, 0, 0, false},  // mono fills both tracs
      {2, "", true, true, 2, 0, 1, false},
      {2, "", false, true, 2, 0, 1, true},  // stereo into one trac: mixed
      {2, "CHANNELS=2", false, true, 1, 1, 0, false},
      {2, "CHANNELS=2,1", true, true, 2, 1, 0, false},
      {6, "CHANNELS=5,6", true, true, 2, 4, 5, false},
      {6, "CHANNELS=1,2", false, true, 2, 0, 1, true},
      {6, "", true, false, 0, 0, 0, false},  // more than two: a choice is needed
      {2, "CHANNELS=3", true, false, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.file_channels) + " " + c.options);
    ImportOptions o;
    // The options of every row are valid in themselves, even CHANNELS=3 for a stereo file: only
    // PlanChannels knows the file's channel count and can refuse it.
    ASSERT_TRUE(ParseImportOptions(c.options, &o));
    ChannelPlan plan;
    Reason reason;
    ASSERT_EQ(PlanChannels(c.file_channels, o, c.two_tracs, &plan, &reason), c.ok);
    if (!c.ok) {
      EXPECT_STRNE(reason.text(), "");
      continue;
    }
    EXPECT_EQ(plan.picked, c.picked);
    EXPECT_EQ(plan.picks[0], c.first);
    // With one pick the second column is a filler and is not compared.
    if (c.picked == 2) {
      EXPECT_EQ(plan.picks[1], c.second);
    }
    EXPECT_EQ(plan.mix, c.mix);
  }
  ChannelPlan plan;
  Reason reason;
  ImportOptions none;
  EXPECT_FALSE(PlanChannels(6, none, true, &plan, &reason));
  EXPECT_STREQ(reason.text(), "6 channels: choose one or two with CHANNELS=n or CHANNELS=n,m");
  // Built by hand in field order: the rounding, the chosen channels, then how many of them count.
  // The refusal must name the channel as the user wrote it, 3, and not its index 2.
  const ImportOptions third{Rounding::kDither, {3, 0}, 1};
  EXPECT_FALSE(PlanChannels(1, third, true, &plan, &reason));
  EXPECT_STREQ(reason.text(), "no channel 3 in a file of 1 channel");
}

// Gives ReduceTo16 an output of the same length as its input. The dither state is the caller's and
// is not reset here, so a test can look at it afterwards; the clipped count is handed over only
// when asked for.
std::vector<int16_t> Reduce(const std::vector<float>& in, Rounding rounding, DitherState& state,
                            int64_t* clipped = nullptr) {
  std::vector<int16_t> out(in.size());
  const int64_t count = ReduceTo16(in, out, rounding, state);
  if (clipped != nullptr) *clipped = count;
  return out;
}

// The values that round outside the range, and NaN, are counted as clipped:
// 32767.5 rounds to 32768, -32768.5 to -32768 (halves go to even).
TEST(ReduceTo16, RoundsToNearestAndClipsAtFullScale) {
  DitherState state;
  // Inputs are already in 16-bit steps, not in the range -1 to 1. Halves go to the even neighbour,
  // so 0.5 and -0.5 give 0 while 1.5 gives 2; NaN must become 0.
  const std::vector<float> in = {0.0f,      0.4f,     0.5f,     1.5f,      -0.5f,     -1.6f,
                                 32766.6f,  32767.0f, 40000.0f, -32768.0f, -32768.6f, -1e9f,
                                 NAN,       INFINITY, -INFINITY, 32767.5f, -32768.5f, 32767.4f};
  const std::vector<int16_t> want = {0,      0,     0,      2,     0,      -2,
                                     32767,  32767, 32767,  -32768, -32768, -32768,
                                     0,      32767, -32768, 32767, -32768, 32767};
  int64_t clipped = 0;
  EXPECT_EQ(Reduce(in, Rounding::kNearest, state, &clipped), want);
  EXPECT_EQ(clipped, 7);  // 40000, -32768.6, -1e9, NaN, the infinities and 32767.5
  EXPECT_EQ(state.state, DitherState::kSeed);  // rounding draws nothing
}

// TPDF dither of one step either way: every error under 1.5 steps, no bias,
// an error spread of sqrt(1/12 + 1/6) steps, the same output from the same
// state, and a state that moves on.
TEST(ReduceTo16, DitherStaysWithinItsBoundWithoutBias) {
  std::vector<float> in(200000);
  // The ramp runs from -20000 to about 4680, far from full scale, so clipping cannot disturb the
  // error figures, and its step of 0.1234 spreads the values over all fractions of a step.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = -20000.0f + 0.1234f * static_cast<float>(i);
  DitherState a;
  const std::vector<int16_t> out = Reduce(in, Rounding::kDither, a);
  double sum = 0, sum2 = 0, worst = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double e = out[i] - static_cast<double>(in[i]);
    sum += e;
    sum2 += e * e;
    worst = std::max(worst, std::abs(e));
  }
  // The noise adds less than one step and the rounding at most half a step.
  EXPECT_LT(worst, 1.5);
  // With a spread of 0.5 over 200000 values the mean strays by about 0.001 by chance, so 0.01
  // leaves room without hiding a real bias.
  EXPECT_NEAR(sum / in.size(), 0.0, 0.01);
  // Rounding gives a variance of 1/12 and triangular noise one of 1/6; together they make 0.25, a
  // spread of 0.5 steps.
  EXPECT_NEAR(std::sqrt(sum2 / in.size()), std::sqrt(0.25), 0.02);
  // A fresh state starts from the same seed as the first one did, so both the output and the final
  // state must repeat exactly.
  DitherState b;
  EXPECT_EQ(Reduce(in, Rounding::kDither, b), out);
  EXPECT_EQ(a.state, b.state);
  EXPECT_NE(a.state, DitherState::kSeed);
  // Whole values are not always kept: the noise moves some to a neighbour.
  DitherState c;
  const std::vector<int16_t> whole = Reduce(std::vector<float>(1000, 100.0f), Rounding::kDither, c);
  // Noise beyond half a step either way moves a whole value, which happens to about a quarter of
  // them, so all 1000 staying at 100 would mean that no dither was added.
  EXPECT_NE(std::count(whole.begin(), whole.end(), int16_t{100}), 1000);
  // At full scale the noise takes an eighth of the values past it (those it
  // moves up by half a step or more): clipped, and counted.
  DitherState d;
  int64_t clipped = 0;
  const std::vector<int16_t> top =
      Reduce(std::vector<float>(10000, 32767.0f), Rounding::kDither, d, &clipped);
  // Values moved up are held at 32767 and values moved down land on 32766; any other result, such
  // as a wrap to -32768, would make the sum fall short of 10000.
  EXPECT_EQ(std::count(top.begin(), top.end(), int16_t{32767}) + std::count(top.begin(), top.end(), int16_t{32766}), 10000);
  // An eighth of 10000 is 1250; chance moves the count by about 33, so 200 is a wide margin.
  EXPECT_NEAR(static_cast<double>(clipped), 1250, 200);
}

}  // namespace
}  // namespace ondul::audio
