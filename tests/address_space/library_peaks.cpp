// Measures the address space that each of the package's uses of FFTW,
// libsoxr and libsndfile (with its codecs) takes at its peak, and checks it
// against the need the package makes room for (fx/fft_plans.h,
// audio/library_headroom.h). Prints one line a case:
//   case  peak_kib  need_kib  room_kib
// and fails (exit 1) when a peak passes its need.
//
// Each case runs in a child forked for it from this small process, whose
// peak address space (VmPeak) starts equal to its size (VmSize): the peak
// after the case, less the size before it, is the most address space the
// case took at once, which is what an address-space limit (RLIMIT_AS)
// refuses. The case makes the calls the package makes, with its parameters
// and block sizes (as in audio_import.cpp, audio_export.cpp and
// graph_eq_filter.cpp); its own arrays are made before the measurement.
// usage: library_peaks DATA_DIR  (the files of tests/address_space/peaks.sh)
// Exit status 77 (skipped) under the sanitizers, whose allocators map
// memory of their own, and under an emulator (ONDUL_EMULATED=1).
#include <fftw3.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/library_headroom.h"
#include "core/headroom.h"
#include "fx/fft_plans.h"

namespace {

constexpr int kSkipped = 77;
// As the import and export: frames a read or write, and the resampler's room.
constexpr std::size_t kBlockFrames = 16384;
constexpr std::size_t kOutFrames = 65536;

long StatusKib(const char* key) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long value = -1;
  const std::size_t length = std::strlen(key);
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, key, length) == 0) value = std::atol(line + length);
  std::fclose(status);
  return value;
}

// The peak of run in a forked child, in KiB; -1 when it cannot be measured.
long PeakKib(const std::function<void()>& run) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const long size = StatusKib("VmSize:");
    long peak = StatusKib("VmPeak:") == size ? 0 : -1;
    run();
    if (peak == 0) peak = StatusKib("VmPeak:") - size;
    if (write(pipe_ends[1], &peak, sizeof peak) != sizeof peak) _exit(1);
    _exit(0);
  }
  long peak = -1;
  if (child < 0 || read(pipe_ends[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

int failures = 0;

void Report(const std::string& name, long peak_kib, std::size_t need) {
  const long need_kib = static_cast<long>(need / 1024);
  const long room_kib = static_cast<long>(ondul::HeadroomFor(need) / 1024);
  const bool fits = peak_kib >= 0 && peak_kib <= need_kib;
  if (!fits) ++failures;
  std::printf("%-34s %8ld %8ld %8ld%s\n", name.c_str(), peak_kib, need_kib, room_kib,
              fits ? "" : (peak_kib < 0 ? "  NOT MEASURED" : "  PAST ITS NEED"));
}

std::vector<float> floats(kBlockFrames * 8), out(kOutFrames * 2);
std::vector<short> shorts(kBlockFrames * 2);
std::vector<double> fft_buffer(1 << 17);
std::vector<fftw_complex> fft_spectrum((1 << 16) + 1);

void FftwCase(std::size_t m) {
  const long peak = PeakKib([m] {
    fftw_plan_dft_r2c_1d(static_cast<int>(m), fft_buffer.data(), fft_spectrum.data(),
                         FFTW_ESTIMATE);
    fftw_plan_dft_c2r_1d(static_cast<int>(m), fft_spectrum.data(), fft_buffer.data(),
                         FFTW_ESTIMATE);
  });
  Report("fftw plans " + std::to_string(m), peak, ondul::fx::PlannerNeed(m));
}

void ResamplerCase(int rate, int channels) {
  const long peak = PeakKib([rate, channels] {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_t resampler = soxr_create(rate, 44100, static_cast<unsigned>(channels), &error, &io,
                                   &quality, &runtime);
    if (resampler == nullptr) _exit(1);
    // Enough calls for the resampler to reach its steady state (a block
    // upsampled from 1 Hz would take 11,000), then its end.
    int calls = 0;
    for (int block = 0; block < 8 && calls < 64; ++block) {
      const float* in = floats.data();
      for (std::size_t left = kBlockFrames; left > 0 && calls++ < 64;) {
        std::size_t used = 0, made = 0;
        soxr_process(resampler, in, left, &used, out.data(), kOutFrames, &made);
        if (used == 0 && made == 0) break;
        in += used * static_cast<std::size_t>(channels);
        left -= used;
      }
    }
    for (std::size_t made = 1; made > 0 && calls++ < 128;)
      soxr_process(resampler, nullptr, 0, nullptr, out.data(), kOutFrames, &made);
  });
  Report("resampler " + std::to_string(rate) + " Hz, " + std::to_string(channels) + " ch", peak,
         ondul::audio::ResamplerNeed(rate, channels));
}

void EncoderCase(const char* name, int format, int channels, const std::string& path) {
  const long peak = PeakKib([&] {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) _exit(1);
    const bool coded = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS ||
                       (format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III;
    for (int block = 0; block < 8; ++block) {
      const sf_count_t frames = static_cast<sf_count_t>(kBlockFrames);
      if ((coded ? sf_writef_float(file, floats.data(), frames)
                 : sf_writef_short(file, shorts.data(), frames)) != frames)
        _exit(1);
    }
    if (sf_close(file) != 0) _exit(1);
  });
  Report(std::string("encoder ") + name + ", " + std::to_string(channels) + " ch", peak,
         ondul::audio::EncoderNeed(format, channels));
}

void DecoderCase(const std::string& path) {
  const long peak = PeakKib([&] {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels > 8) _exit(1);
    for (int i = 0; i < 8; ++i)
      if (sf_readf_float(file, floats.data(), static_cast<sf_count_t>(kBlockFrames)) <= 0) break;
    sf_close(file);
  });
  Report("decoder " + path.substr(path.rfind('/') + 1), peak, ondul::audio::DecoderNeed());
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  std::puts("skipped: the sanitizers' allocators map memory of their own");
  return kSkipped;
#endif
  const char* emulated = std::getenv("ONDUL_EMULATED");
  if (emulated != nullptr && std::strcmp(emulated, "1") == 0) {
    std::puts("skipped: under an emulator the address space is the emulator's");
    return kSkipped;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
    return 2;
  }
  const std::string data = argv[1];
  for (std::size_t i = 0; i < floats.size(); ++i) floats[i] = static_cast<float>(i % 200) / 400;
  for (std::size_t i = 0; i < shorts.size(); ++i) shorts[i] = static_cast<short>(i % 2000 * 8);
  std::printf("%-34s %8s %8s %8s\n", "case (peak, need, room: KiB)", "peak", "need", "room");

  for (std::size_t m = 512; m <= 65536; m *= 2) FftwCase(m);
  for (int channels = 1; channels <= 2; ++channels)
    for (int rate : {1, 10, 100, 1000, 8000, 11025, 22050, 32000, 44101, 48000, 88200, 96000,
                     192000, 384000, 1000000, 100000000, 2147483647})
      ResamplerCase(rate, channels);
  const struct {
    const char* name;
    int format;
  } encoders[] = {
      {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
      {"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"CAF", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
  };
  for (const auto& encoder : encoders)
    for (int channels = 1; channels <= 2; ++channels)
      EncoderCase(encoder.name, encoder.format, channels, data + "/encoded.out");
  for (const char* file : {"s16.wav", "s16.flac", "s16.ogg", "q10.ogg", "s16.mp3", "six.flac",
                           "six.ogg", "m8.ogg"})
    DecoderCase(data + "/" + file);
  std::printf("%d past their need\n", failures);
  return failures == 0 ? 0 : 1;
}
