// WavQueryAudio, WavImport and WavExport against files that SoX makes and
// reads: exact where the conversion is lossless, within the dither's bound
// where it is not, level and pitch of a measured tone where the file is
// resampled or lossy.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "rexx/functions.h"
#include "support/call.h"
#include "support/trac.h"
#include "core/work_memory.h"

namespace ondul {
namespace {

namespace fs = std::filesystem;

using test::Answer;
using test::Call;

using Trac = test::PatternedTrac;

// The samples of a file as libsndfile reads them at 16 bits, channels apart.
std::vector<std::vector<int16_t>> Samples16(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr) return {};
  std::vector<int16_t> all(static_cast<std::size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_short(f, all.data(), info.frames), info.frames);
  sf_close(f);
  std::vector<std::vector<int16_t>> channels(static_cast<std::size_t>(info.channels));
  for (std::size_t i = 0; i < all.size(); ++i) channels[i % info.channels].push_back(all[i]);
  return channels;
}

// Level (peak of the fitted sine, in 16-bit steps) and frequency of a tone,
// measured over its middle: RMS times sqrt 2, and the time between the
// first and last rising zero crossings, interpolated.
struct Tone {
  double amplitude;
  double hertz;
};
Tone Measure(const std::vector<int16_t>& s) {
  const std::size_t from = s.size() / 10, to = s.size() - s.size() / 10;
  double sum2 = 0;
  for (std::size_t i = from; i < to; ++i) sum2 += static_cast<double>(s[i]) * s[i];
  double first = -1, last = -1;
  int rises = 0;
  for (std::size_t i = from; i + 1 < to; ++i) {
    if (s[i] < 0 && s[i + 1] >= 0) {
      const double a = s[i], b = s[i + 1];
      const double t = static_cast<double>(i) + a / (a - b);
      if (first < 0) first = t;
      last = t;
      ++rises;
    }
  }
  return {std::sqrt(2 * sum2 / double(to - from)), (rises - 1) / (last - first) * 44100};
}

class AudioSox : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ondul-audio-sox-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void Sox(const std::string& arguments) {
    const std::string line = "cd '" + dir_.string() + "' && sox -V1 " + arguments;
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
  }

  // A copy of a canonical WAV file with a LIST chunk between "fmt " and
  // "data", as editors write it.
  void InsertListChunk(const std::string& from, const std::string& to) {
    std::ifstream in(Path(from), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string list("LIST\x1a\0\0\0INFOISFT\x0e\0\0\0Some recorder\0", 34);
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(riff >> (8 * i));
    std::ofstream(Path(to), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
};

constexpr uint32_t kFrames = 30001;

// Every lossless form of a 16-bit stereo noise at 44100 Hz. 8-bit data is
// compared with SoX's own reading of it; deeper forms hold the 16-bit values
// exactly, so rounding gives them back and the dither stays within a step.
TEST_F(AudioSox, LosslessFormatsImportExactlyOrWithinTheDither) {
  Sox("-D -r 44100 -n -c 2 -b 16 src.wav synth " + std::to_string(kFrames) +
      "s whitenoise pinknoise vol 0.7");
  InsertListChunk("src.wav", "list.wav");
  struct Case {
    const char* file;
    const char* make;   // SoX arguments after src.wav, none for a file made above
    const char* query;  // the last five words
    bool deep;
  } cases[] = {
      {"src.wav", nullptr, "16 30001 30001 WAV PCM_16", false},
      {"list.wav", nullptr, "16 30001 30001 WAV PCM_16", false},
      {"u8.wav", "-b 8", "8 30001 30001 WAV PCM_U8", false},
      {"s24.wav", "-b 24", "24 30001 30001 WAVEX PCM_24", true},
      {"s32.wav", "-b 32", "32 30001 30001 WAVEX PCM_32", true},
      {"f32.wav", "-e floating-point -b 32", "32 30001 30001 WAV FLOAT", true},
      {"s16.aiff", "", "16 30001 30001 AIFF PCM_16", false},
      {"s24.aiff", "-b 24", "24 30001 30001 AIFF PCM_24", true},
      {"s16.flac", "", "16 30001 30001 FLAC PCM_16", false},
      {"s24.flac", "-b 24", "24 30001 30001 FLAC PCM_24", true},
  };
  const std::vector<std::vector<int16_t>> src = Samples16(Path("src.wav"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.make != nullptr) Sox("-D src.wav " + std::string(c.make) + " " + c.file);
    EXPECT_EQ(Call(fn::WavQueryAudio, {Path(c.file)}).result, std::string("2 44100 ") + c.query);
    const std::vector<std::vector<int16_t>> want = Samples16(Path(c.file));
    if (!c.deep && c.file[0] != 'u') {
      ASSERT_EQ(want, src);  // what SoX made holds the source's values
    }
    for (const char* options : {"", "NODITHER"}) {
      SCOPED_TRACE(options);
      Trac left(kFrames), right(kFrames);
      const Answer a =
          Call(fn::WavImport, {Path(c.file), left.Pointer(), right.Pointer(), options});
      ASSERT_EQ(a.result, std::to_string(kFrames));
      EXPECT_EQ(a.printed, "");
      const bool exact = !c.deep || std::string(options) == "NODITHER";
      const std::vector<int16_t>* ref[2] = {&(c.deep ? src : want)[0], &(c.deep ? src : want)[1]};
      const std::vector<int16_t> got[2] = {left.Contents(kFrames), right.Contents(kFrames)};
      for (int ch = 0; ch < 2; ++ch) {
        if (exact) {
          EXPECT_EQ(got[ch], *ref[ch]);
          continue;
        }
        int worst = 0, moved = 0;
        for (uint32_t i = 0; i < kFrames; ++i) {
          worst = std::max(worst, std::abs(got[ch][i] - (*ref[ch])[i]));
          moved += got[ch][i] != (*ref[ch])[i];
        }
        EXPECT_LE(worst, 1);
        EXPECT_GT(moved, 0);  // the dither is there
      }
    }
  }
}

// Vorbis decodes to the same floating-point values in SoX and here: rounded,
// they agree within a step. MP3 decoders differ in where the music starts
// (encoder delay), so an MP3 is judged by its tone.
TEST_F(AudioSox, LossyFormatsDecodeAsSoxOrKeepTheirTone) {
  Sox("-r 44100 -n -c 2 -b 16 tone.wav synth 2 sine 997 vol 0.5");
  Sox("tone.wav tone.ogg");
  Sox("-D tone.ogg -b 16 ogg_by_sox.wav");
  const std::vector<std::vector<int16_t>> sox = Samples16(Path("ogg_by_sox.wav"));
  const std::string n = std::to_string(sox[0].size());
  EXPECT_EQ(Call(fn::WavQueryAudio, {Path("tone.ogg")}).result,
            "2 44100 0 " + n + " " + n + " OGG VORBIS");
  Trac left(88200), right(88200);
  ASSERT_EQ(
      Call(fn::WavImport, {Path("tone.ogg"), left.Pointer(), right.Pointer(), "NODITHER"}).result,
      n);
  int worst = 0;
  for (std::size_t i = 0; i < sox[0].size(); ++i)
    worst = std::max(
        {worst, std::abs(left.samples[i] - sox[0][i]), std::abs(right.samples[i] - sox[1][i])});
  EXPECT_LE(worst, 1);

  Sox("tone.wav tone.mp3");
  const Answer q = Call(fn::WavQueryAudio, {Path("tone.mp3")});
  ASSERT_EQ(q.result.substr(0, 11), "2 44100 0 8");
  EXPECT_TRUE(q.result.ends_with(" MPEG MPEG_LAYER_III")) << q.result;
  const std::string frames = q.result.substr(10, q.result.find(' ', 10) - 10);
  Trac l3(88200), r3(88200);
  const Answer a = Call(fn::WavImport, {Path("tone.mp3"), l3.Pointer(), r3.Pointer()});
  ASSERT_EQ(a.result, frames);  // the query's count is the import's
  const Tone t = Measure(l3.Contents(static_cast<uint32_t>(std::stoi(frames))));
  EXPECT_NEAR(t.hertz, 997, 0.05);
  EXPECT_NEAR(20 * std::log10(t.amplitude / 16384), 0, 0.5);  // MP3 costs some level
}

// Other rates are resampled: the frame count follows the rate's ratio, and
// a tone keeps its level and pitch.
TEST_F(AudioSox, ResampledToneKeepsLevelAndPitch) {
  for (const int rate : {8000, 22050, 32000, 48000, 96000}) {
    SCOPED_TRACE(rate);
    Sox("-r " + std::to_string(rate) + " -n -c 1 -b 24 tone.wav synth 1.5 sine 997 vol 0.5");
    const int64_t frames = (int64_t{rate} * 3 / 2 * 44100 + rate / 2) / rate;
    const std::string n = std::to_string(frames);
    const std::string q = Call(fn::WavQueryAudio, {Path("tone.wav")}).result;
    EXPECT_TRUE(q.find(" " + n + " WAV") != std::string::npos) << q;
    Trac left(66150), right(66150);
    ASSERT_EQ(Call(fn::WavImport, {Path("tone.wav"), left.Pointer(), right.Pointer()}).result, n);
    EXPECT_EQ(left.Contents(66150), right.Contents(66150));  // mono fills both
    const Tone t = Measure(left.Contents(static_cast<uint32_t>(frames)));
    EXPECT_NEAR(t.hertz, 997, 0.01);
    EXPECT_NEAR(20 * std::log10(t.amplitude / 16384), 0, 0.01);
  }
}

// A file of no frames, copied or resampled, imports as 0 frames: the work
// array of no samples is still had, and the trac is left alone.
TEST_F(AudioSox, EmptyFileImportsNoFrame) {
  struct Case {
    const char* file;
    const char* make;
    const char* query;
  } cases[] = {
      {"empty.wav", "-r 44100 -b 16", "1 44100 16 0 0 WAV PCM_16"},
      {"empty48.wav", "-r 48000 -b 24", "1 48000 24 0 0 WAVEX PCM_24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Sox("-D -n -c 1 " + std::string(c.make) + " " + c.file + " trim 0 0");
    EXPECT_EQ(Call(fn::WavQueryAudio, {Path(c.file)}).result, c.query);
    Trac left(100), right(100);
    const Answer a = Call(fn::WavImport, {Path(c.file), left.Pointer(), right.Pointer()});
    EXPECT_EQ(a.result, "0");
    EXPECT_EQ(a.printed, "");
    EXPECT_TRUE(left.Untouched() && right.Untouched());
  }
}

TEST_F(AudioSox, StereoIntoOneTracIsMixedAndChannelsCanBeChosen) {
  Sox("-D -r 44100 -n -c 6 -b 16 six.wav synth 1000s whitenoise vol 0.5");
  const std::vector<std::vector<int16_t>> six = Samples16(Path("six.wav"));
  Trac left(1000), right(1000);

  const Answer refused = Call(fn::WavImport, {Path("six.wav"), left.Pointer(), right.Pointer()});
  EXPECT_EQ(refused.result, "-125");
  EXPECT_EQ(refused.printed,
            "Ondul: function WavImport.\n       invalid choice of channels:\n       " +
                Path("six.wav") +
                ": 6 channels: choose one or two with CHANNELS=n or CHANNELS=n,m\n");
  EXPECT_TRUE(left.Untouched() && right.Untouched());

  ASSERT_EQ(Call(fn::WavImport, {Path("six.wav"), left.Pointer(), right.Pointer(), "CHANNELS=5,2"})
                .result,
            "1000");
  EXPECT_EQ(left.Contents(1000), six[4]);
  EXPECT_EQ(right.Contents(1000), six[1]);

  ASSERT_EQ(
      Call(fn::WavImport, {Path("six.wav"), left.Pointer(), "", "CHANNELS=1,3 NODITHER"}).result,
      "1000");
  for (std::size_t i = 0; i < 1000; ++i)
    ASSERT_EQ(left.samples[i], std::nearbyint((six[0][i] + six[2][i]) / 2.0)) << i;

  EXPECT_EQ(Call(fn::WavImport, {Path("six.wav"), left.Pointer(), "", "CHANNELS=7"}).result,
            "-125");
}

TEST_F(AudioSox, ImportRefusesBadFilesAndSmallTracsLeavingTheTracsAlone) {
  Sox("-D -r 44100 -n -c 2 -b 16 s.wav synth 20000s whitenoise");
  Sox("-D s.wav s.flac");
  Sox("-D s.wav s.aiff");
  Sox("-D s.wav huge.flac");
  Sox("-r 44100 -n -c 2 s.mp3 synth 1 sine 440");
  {
    std::ofstream(Path("text.wav")) << "not a sound file at all, though its name says so\n";
    // A FLAC whose frames are overwritten past its header.
    std::fstream f(Path("s.flac"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(Path("s.flac")) / 2));
    f.write(std::string(400, '\x55').data(), 400);
    // One whose header announces 2^36 - 1 frames (its 36-bit count, from
    // the low half of the STREAMINFO's 14th byte).
    std::fstream h(Path("huge.flac"), std::ios::in | std::ios::out | std::ios::binary);
    h.seekg(21);
    const char low = static_cast<char>(h.get() | 0x0F);
    h.seekp(21);
    h.write(&low, 1).write("\xFF\xFF\xFF\xFF", 4);
  }
  // Files cut short: the WAV header alone, announcing its 20000 frames; the
  // AIFF cut in the middle of its data.
  fs::copy_file(Path("s.wav"), Path("cut.wav"));
  fs::resize_file(Path("cut.wav"), 44);
  fs::copy_file(Path("s.aiff"), Path("cut.aiff"));
  fs::resize_file(Path("cut.aiff"), fs::file_size(Path("s.aiff")) / 2);
  // 20000 frames do not fit 100 samples and the slack of 16384.
  Trac left(20000), right(20000), small(100);
  struct Case {
    std::vector<std::string> args;
    unsigned code;
    const char* result;
    std::string printed;
  } cases[] = {
      {{Path("missing.wav"), left.Pointer(), right.Pointer()},
       0,
       "-120",
       "Ondul: function WavImport.\n       error open audio file:\n       " + Path("missing.wav") +
           ": System error : No such file or directory.\n"},
      {{Path("text.wav"), left.Pointer(), right.Pointer()},
       0,
       "-120",
       "Ondul: function WavImport.\n       error open audio file:\n       " + Path("text.wav") +
           ": Format not recognised.\n"},
      {{Path("s.flac"), left.Pointer(), right.Pointer()},
       0,
       "-121",
       "Ondul: function WavImport.\n       error read audio data:\n       " + Path("s.flac") +
           ": the data ends after 8192 of 20000 frames\n"},
      {{Path("cut.wav"), left.Pointer(), right.Pointer()},
       0,
       "-121",
       "Ondul: function WavImport.\n       error read audio data:\n       " + Path("cut.wav") +
           ": the data ends after 0 frames: 0 of the 80000 bytes its header announces\n"},
      {{Path("cut.aiff"), left.Pointer(), right.Pointer()},
       0,
       "-121",
       "Ondul: function WavImport.\n       error read audio data:\n       " + Path("cut.aiff") +
           ": the data ends after 9989 frames: 39964 of the 80008 bytes its header announces\n"},
      {{Path("huge.flac"), left.Pointer(), right.Pointer()},
       0,
       "-121",
       "Ondul: function WavImport.\n       error read audio data:\n       " + Path("huge.flac") +
           ": 68719476735 frames announced, more than the file's " +
           std::to_string(fs::file_size(Path("huge.flac"))) + " bytes hold\n"},
      {{Path("s.wav"), left.Pointer(), small.Pointer()},
       kRefused,
       "",
       "Ondul: function WavImport.\n       insufficient trac size\n"},
      {{Path("s.mp3"), small.Pointer(), right.Pointer()},
       kRefused,
       "",
       "Ondul: function WavImport.\n       insufficient trac size\n"},
      {{Path("s.wav"), "abc"},
       kRefused,
       "",
       "Ondul: function WavImport.\n       invalid pointer\n"},
      {{Path("s.wav"), left.Pointer(), "x"},
       kRefused,
       "",
       "Ondul: function WavImport.\n       invalid pointer\n"},
      {{Path("s.wav"), left.Pointer(), right.Pointer(), "DITHER"},
       kRefused,
       "",
       "Ondul: function WavImport.\n       invalid option (NODITHER|CHANNELS=n[,m])\n"},
      {{Path("s.wav"), "1"}, kRefused, "", "Ondul: function WavImport.\n       bad trac\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    const Answer a = Call(fn::WavImport, c.args);
    EXPECT_EQ(a.code, c.code);
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.printed, c.printed);
    EXPECT_TRUE(left.Untouched() && right.Untouched() && small.Untouched());
  }
  EXPECT_EQ(Call(fn::WavQueryAudio, {Path("text.wav")}).result, "120");
  // The query tells what the cut files hold, and refuses a count no file
  // of that size holds.
  EXPECT_EQ(Call(fn::WavQueryAudio, {Path("cut.wav")}).result, "2 44100 16 0 0 WAV PCM_16");
  EXPECT_EQ(Call(fn::WavQueryAudio, {Path("huge.flac")}).result, "120");
}

// A file written as a stream (to a pipe) announces no length: SoX puts
// 0x7FFFF000 in a WAV header's data size, and the import takes the frames
// the file holds.
TEST_F(AudioSox, AFileWrittenAsAStreamImportsWhole) {
  Sox("-D -r 44100 -n -c 2 -b 16 -t wav - synth 3000s whitenoise | cat > streamed.wav");
  Sox("-D -r 44100 -n -c 2 -b 16 -t aiff - synth 3000s whitenoise | cat > streamed.aiff");
  for (const char* file : {"streamed.wav", "streamed.aiff"}) {
    SCOPED_TRACE(file);
    Trac left(3000), right(3000);
    const Answer a = Call(fn::WavImport, {Path(file), left.Pointer(), right.Pointer()});
    EXPECT_EQ(a.result, "3000");
    EXPECT_EQ(a.printed, "");
  }
}

// Exported files read back as SoX reads them: exact for the PCM and FLAC
// forms, by their tone for Vorbis, Opus and MP3 (Opus, which SoX does not
// read here, by the import, in step with the source and of its length);
// the extension chooses the form unless a keyword does.
TEST_F(AudioSox, ExportWritesEveryFormatThatReadsBack) {
  Sox("-D -r 44100 -n -c 2 -b 16 src.wav synth 2 sine 997 sine 1500 vol 0.5");
  const std::vector<std::vector<int16_t>> src = Samples16(Path("src.wav"));
  const uint32_t n = static_cast<uint32_t>(src[0].size());
  Trac left(n), right(n);
  std::copy(src[0].begin(), src[0].end(), left.samples);
  std::copy(src[1].begin(), src[1].end(), right.samples);
  struct Case {
    const char* file;
    const char* format;
    const char* type;     // SoX's name of the file type
    const char* written;  // WavQueryAudio's channels and rate, and its last words
    bool lossless;
  } cases[] = {
      {"o.wav", "", "wav", "2 44100 WAV PCM_16", true},
      {"o.flac", "", "flac", "2 44100 FLAC PCM_16", true},
      {"o.aiff", "", "aiff", "2 44100 AIFF PCM_16", true},
      {"o.au", "", "au", "2 44100 AU PCM_16", true},
      {"o.caf", "", "caf", "2 44100 CAF PCM_16", true},
      {"o.w64", "", "w64", "2 44100 W64 PCM_16", true},
      {"flac.wav", "FLAC", "flac", "2 44100 FLAC PCM_16", true},
      {"o.ogg", "", "vorbis", "2 44100 OGG VORBIS", false},
      {"o.opus", "", "", "2 48000 OGG OPUS", false},
      {"opus.ogg", "OPUS", "", "2 48000 OGG OPUS", false},
      {"o.mp3", "", "mp3", "2 44100 MPEG MPEG_LAYER_III", false},
      {"x.wav", "MP3", "mp3", "2 44100 MPEG MPEG_LAYER_III", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = {Path(c.file), left.Pointer(), right.Pointer(),
                                     std::to_string(n)};
    if (*c.format != '\0') args.push_back(c.format);
    const Answer a = Call(fn::WavExport, args);
    ASSERT_EQ(a.result, "0");
    EXPECT_EQ(a.printed, "");
    std::istringstream query(Call(fn::WavQueryAudio, {Path(c.file)}).result);
    std::string channels, rate, bits, frames, frames44100, container, encoding;
    query >> channels >> rate >> bits >> frames >> frames44100 >> container >> encoding;
    EXPECT_EQ(channels + " " + rate + " " + container + " " + encoding, c.written);
    if (c.lossless) {
      Sox("-D -t " + std::string(c.type) + " " + c.file + " -t wav -b 16 back.wav");
      EXPECT_EQ(Samples16(Path("back.wav")), src);
      continue;
    }
    Trac l2(n + 4096), r2(n + 4096);
    const Answer back = Call(fn::WavImport, {Path(c.file), l2.Pointer(), r2.Pointer()});
    ASSERT_GT(std::stoi(back.result), static_cast<int>(n) - 2000) << back.printed;
    const Tone tl = Measure(l2.Contents(n)), tr = Measure(r2.Contents(n));
    EXPECT_NEAR(tl.hertz, 997, 0.1);
    EXPECT_NEAR(tr.hertz, 1500, 0.1);
    EXPECT_NEAR(20 * std::log10(tl.amplitude / 16384), 0, 0.5);
    if (*c.type != '\0') continue;
    // Opus, written at 48000 Hz, comes back as long as it went, the
    // resampling and the encoder's delay undone: within a step of the
    // tone's phase at every sample of its middle.
    EXPECT_EQ(back.result, std::to_string(n));
    EXPECT_EQ(frames, std::to_string(n * 48000 / 44100));
    int far = 0;
    for (uint32_t i = n / 10; i < n - n / 10; ++i)
      far += std::abs(l2.samples[i] - left.samples[i]) > 1600;  // 10 % of the tone
    EXPECT_EQ(far, 0);
  }
  // One trac: a mono file.
  ASSERT_EQ(Call(fn::WavExport, {Path("m.flac"), left.Pointer(), "", std::to_string(n)}).result,
            "0");
  EXPECT_EQ(Samples16(Path("m.flac")), std::vector<std::vector<int16_t>>{src[0]});
}

TEST_F(AudioSox, ExportRefusesBeforeTouchingTheFile) {
  Trac left(20000), small(10);  // 20000 samples do not fit 10 and the slack
  const std::string block = "Ondul: function WavExport.\n       ";
  const std::string bad_format =
      block + "invalid format (WAV|AIFF|FLAC|OGG|OPUS|MP3|AU|CAF|W64|RF64)\n";
  const std::string bad_option =
      block + "invalid option (QUALITY=0..1 for FLAC OGG OPUS MP3|CBR=kbps for MP3):\n       ";
  struct Case {
    std::vector<std::string> args;
    std::string printed;
  } cases[] = {
      {{"a.wav", left.Pointer(), "", "1000", "flac"}, bad_format},
      // A name whose extension names no format, without a format word.
      {{"a.m4a", left.Pointer(), "", "1000"}, bad_format},
      {{"a.m4a", left.Pointer(), "", "1000", ""}, bad_format},
      {{"a", left.Pointer(), "", "1000"}, bad_format},
      {{"a.wav", left.Pointer(), "", "1000", "", "QUALITY=0.5"},
       bad_option + "QUALITY=0.5: WAV has no quality setting\n"},
      {{"a.opus", left.Pointer(), "", "1000", "", "CBR=64"},
       bad_option + "CBR=64: a constant bit rate is for MP3 only\n"},
      {{"a.mp3", left.Pointer(), "", "1000", "", "BITRATE=64"},
       bad_option + "BITRATE=64: no such option\n"},
      {{"a.wav", left.Pointer(), small.Pointer(), "20000"}, block + "insufficient trac size\n"},
      {{"a.wav", left.Pointer(), "", "0"}, block + "invalid number of samples\n"},
      {{"a.wav", left.Pointer(), "", "-5"}, block + "invalid number of samples\n"},
      {{"a.wav", "p", "", "5"}, block + "invalid pointer\n"},
      {{"a.wav", left.Pointer(), ""},
       block + "invalid parameter:\n      > file name\n"
               "      > pointer to left channel\n      > pointer to right channel (empty: mono)\n"
               "      > length (samples)\n"
               "     [> format (WAV|AIFF|FLAC|OGG|OPUS|MP3|AU|CAF|W64|RF64; empty: by the "
               "extension)]\n     [> options (QUALITY=0..1 CBR=kbps)]\n      < 0 | error\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const std::string file = Path(c.args[0]);
    c.args[0] = file;
    const Answer a = Call(fn::WavExport, c.args);
    EXPECT_EQ(a.code, kRefused);
    EXPECT_EQ(a.printed, c.printed);
    EXPECT_TRUE(fs::is_empty(dir_)) << file;
  }
  const Answer a = Call(fn::WavExport, {Path("no/such/dir.wav"), left.Pointer(), "", "1000"});
  EXPECT_EQ(a.result, "120");
  EXPECT_EQ(a.printed, "Ondul: function WavExport.\n       error open audio file:\n       " +
                           Path("no/such/dir.wav") +
                           ": System error : No such file or directory.\n");
}

// CBR=kbps makes an MP3 of that constant rate: walked from its first frame
// header to its end, every frame (the encoder's Info frame included) is an
// MPEG-1 Layer III frame of that rate, and the frames fill the file exactly,
// for every rate the option takes.
TEST_F(AudioSox, Mp3AtAConstantRateHasEveryFrameAtThatRate) {
  constexpr uint32_t n = 2 * 44100;
  Trac left(n), right(n);
  for (uint32_t i = 0; i < n; ++i) {
    left.samples[i] = static_cast<int16_t>(9000 * std::sin(i * 0.0627) + (i * 7919 % 512));
    right.samples[i] = static_cast<int16_t>(9000 * std::sin(i * 0.0931));
  }
  const int kRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  // The bit rates of an MPEG-1 Layer III header's index.
  const int kIndexed[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  for (const int kbps : kRates) {
    SCOPED_TRACE(kbps);
    const Answer a = Call(fn::WavExport, {Path("c.mp3"), left.Pointer(), right.Pointer(),
                                          std::to_string(n), "", "CBR=" + std::to_string(kbps)});
    ASSERT_EQ(a.result, "0") << a.printed;
    std::ifstream in(Path("c.mp3"), std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    std::size_t at = 0;
    int frames = 0, others = 0;
    while (at + 4 <= bytes.size()) {
      const unsigned char* h = &bytes[at];
      // Sync, MPEG-1, Layer III; then the rate's index and 44100 Hz.
      if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA || (h[2] & 0x0C) != 0) break;
      const int rate = kIndexed[h[2] >> 4];
      if (rate == 0) break;
      others += rate != kbps;
      at += static_cast<std::size_t>(144000 * rate / 44100 + ((h[2] >> 1) & 1));
      ++frames;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(others, 0);
    EXPECT_GE(frames * 1152, static_cast<int>(n));
  }
}


// The layer's memory is the library's counted work memory. Where it cannot
// be had, each call is refused with ErrorCode 107 in a block that names no
// function, before a trac or a file is touched, and gives back all it
// obtained; with the memory to spare the same call is answered.
TEST_F(AudioSox, CallsWithoutTheirWorkMemoryAreRefusedWith107) {
  Sox("-D -r 44100 -n -c 2 -b 16 s.wav synth 3000s whitenoise");
  Sox("-D -r 48000 -n -c 2 -b 16 r.wav synth 3000s whitenoise");
  Sox("-r 44100 -n -c 2 s.mp3 synth 3000s sine 440");
  Trac left(4000), right(4000);
  const auto aside = [](std::size_t frames) { return frames * 2 * sizeof(int16_t); };
  struct Case {
    Body body;
    std::vector<std::string> args;
    std::size_t room;
    const char* file_made;  // by an export, once it has the memory
  } cases[] = {
      // no room for the frames decoded aside
      {fn::WavImport, {Path("s.wav"), left.Pointer(), right.Pointer()}, 0, nullptr},
      // none for the block that reorders the channels
      {fn::WavImport, {Path("s.wav"), left.Pointer(), right.Pointer(), "CHANNELS=2,1"},
       aside(3000), nullptr},
      // none for the resampler's blocks (3000 frames at 48 kHz are 2756)
      {fn::WavImport, {Path("r.wav"), left.Pointer(), right.Pointer()}, aside(2756), nullptr},
      // none for counting an MP3's frames by decoding it
      {fn::WavQueryAudio, {Path("s.mp3")}, 0, nullptr},
      // none for interleaving two channels, or for a coder's floating-point block
      {fn::WavExport, {Path("o.wav"), left.Pointer(), right.Pointer(), "3000"}, 0, "o.wav"},
      {fn::WavExport, {Path("o.ogg"), left.Pointer(), "", "3000"}, 0, "o.ogg"},
      // none for the resampled frames of Opus, once its floating-point block is had
      {fn::WavExport, {Path("o.opus"), left.Pointer(), "", "3000"}, 16384 * sizeof(float),
       "o.opus"},
  };
  const std::size_t saved = MemoryLimit(), live = LiveBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + std::to_string(c.args.size()) + " arguments");
    SetMemoryLimit(live + c.room);
    const Answer refused = Call(c.body, c.args);
    SetMemoryLimit(saved);
    EXPECT_EQ(refused.code, kRefused);
    EXPECT_EQ(refused.result, "");
    EXPECT_EQ(refused.printed,
              "Ondul: function Wav\n*** name of function not available ***.\n"
              "       error in allocmem:\n");
    EXPECT_TRUE(left.Untouched() && right.Untouched());
    EXPECT_EQ(LiveBytes(), live);
    if (c.file_made != nullptr) {
      EXPECT_FALSE(fs::exists(Path(c.file_made)));
    }

    const Answer answered = Call(c.body, c.args);
    EXPECT_EQ(answered.code, kAccepted);
    EXPECT_EQ(answered.printed, "");
    EXPECT_NE(answered.result.front(), '-');
    EXPECT_EQ(LiveBytes(), live);
    for (uint32_t i = 0; i < 4000; ++i) left.samples[i] = right.samples[i] = Trac::Pattern(i);
  }
  // A mono PCM export writes the trac's samples as they are: it needs no
  // memory of its own.
  SetMemoryLimit(live);
  const Answer mono = Call(fn::WavExport, {Path("m.wav"), left.Pointer(), "", "3000"});
  SetMemoryLimit(saved);
  EXPECT_EQ(mono.result, "0");
}

// The calls leave the process's standard error alone: what a decoder under
// libsndfile prints there (mpg123's notes on a damaged MP3 frame) reaches it,
// and the import goes on past the damage.
TEST_F(AudioSox, DecoderNotesOnADamagedMp3ReachStandardError) {
  Sox("-r 44100 -n -c 2 s.mp3 synth 3 sine 440");
  {
    std::fstream f(Path("s.mp3"), std::ios::in | std::ios::out | std::ios::binary);
    const auto size = static_cast<std::streamoff>(fs::file_size(Path("s.mp3")));
    std::string junk(300, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 37 + 11);
    for (int k = 1; k <= 5; ++k) {
      f.seekp(size * k / 7);
      f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
  }
  Trac left(200000), right(200000);
  std::fflush(stderr);
  testing::internal::CaptureStderr();
  const Answer a = Call(fn::WavImport, {Path("s.mp3"), left.Pointer(), right.Pointer()});
  std::fflush(stderr);
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(a.code, kAccepted);
  EXPECT_NE(notes.find("Note:"), std::string::npos) << notes;
}

}  // namespace
}  // namespace ondul
