// SoX's own effects timed in memory through libsox, for the kernel columns
// of the benchmark tables: the samples are read and converted to SoX's
// 32-bit samples before the clock starts, handed to the effect chain from
// memory and taken from it into memory, so that the time is the effects'
// arithmetic and the chain's passing of buffers, with no file, no format
// and no conversion to or from 16 bits. The chain runs once untimed (page
// faults, first use) and once timed; prints the seconds of the timed run.
// SoX runs its effects on one thread.
// usage: sox_kernel RAW_FILE|-n:SAMPLES EFFECT [ARG...] [: EFFECT [ARG...]]...
//   RAW_FILE: signed 16-bit mono at 44100 Hz; -n:SAMPLES: that many samples
//   of silence (for generators, as "sox -n" with "synth").
#include <sox.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double kRate = 44100;

std::vector<sox_sample_t> samples;
std::size_t next_sample = 0;

// The chain's first effect: hands out the samples from memory.
int Drain(sox_effect_t*, sox_sample_t* out, std::size_t* count) {
  std::size_t n = samples.size() - next_sample;
  if (n > *count) n = *count;
  std::memcpy(out, samples.data() + next_sample, n * sizeof(sox_sample_t));
  next_sample += n;
  *count = n;
  return n == 0 ? SOX_EOF : SOX_SUCCESS;
}

// The chain's last effect: keeps what reaches it (a sum, so that nothing is
// optimised away) and passes nothing on.
volatile sox_sample_t kept = 0;
int Take(sox_effect_t*, const sox_sample_t* in, sox_sample_t*, std::size_t* in_count,
         std::size_t* out_count) {
  sox_sample_t sum = 0;
  for (std::size_t i = 0; i < *in_count; ++i) sum += in[i];
  kept = kept + sum;
  *out_count = 0;
  return SOX_SUCCESS;
}

sox_effect_handler_t input_handler = {"memory_in", nullptr, SOX_EFF_MCHAN, nullptr, nullptr,
                                      nullptr, Drain, nullptr, nullptr, 0};
sox_effect_handler_t output_handler = {"memory_out", nullptr, SOX_EFF_MCHAN, nullptr, nullptr,
                                       Take, nullptr, nullptr, nullptr, 0};

bool Add(sox_effects_chain_t* chain, sox_effect_t* effect, sox_signalinfo_t* signal) {
  const sox_signalinfo_t out = *signal;
  const bool added = sox_add_effect(chain, effect, signal, &out) == SOX_SUCCESS;
  std::free(effect);
  return added;
}

// One pass of the effects named in argv[first, argc); false on an error.
bool Pass(int argc, char** argv, int first, double* seconds) {
  sox_signalinfo_t signal = {kRate, 1, 16, samples.size(), nullptr};
  sox_encodinginfo_t encoding = {SOX_ENCODING_SIGN2, 16, 0, sox_option_default, sox_option_default,
                                 sox_option_default, sox_false};
  sox_effects_chain_t* chain = sox_create_effects_chain(&encoding, &encoding);
  bool ok = Add(chain, sox_create_effect(&input_handler), &signal);
  for (int i = first; ok && i < argc;) {
    int end = i + 1;
    while (end < argc && std::strcmp(argv[end], ":") != 0) ++end;
    const sox_effect_handler_t* handler = sox_find_effect(argv[i]);
    if (handler == nullptr) {
      std::fprintf(stderr, "sox_kernel: no effect %s\n", argv[i]);
      ok = false;
      break;
    }
    sox_effect_t* effect = sox_create_effect(handler);
    if (sox_effect_options(effect, end - i - 1, argv + i + 1) != SOX_SUCCESS) {
      std::fprintf(stderr, "sox_kernel: the options of %s are refused\n", argv[i]);
      std::free(effect);
      ok = false;
      break;
    }
    ok = Add(chain, effect, &signal);
    i = end + 1;
  }
  if (ok) ok = Add(chain, sox_create_effect(&output_handler), &signal);
  if (!ok) std::fprintf(stderr, "sox_kernel: the chain cannot be made\n");
  next_sample = 0;
  const auto start = std::chrono::steady_clock::now();
  // An effect that has given all it will (a fade past its end, a generator
  // past its length) ends the flow with SOX_EOF.
  const int flowed = ok ? sox_flow_effects(chain, nullptr, nullptr) : SOX_SUCCESS;
  if (flowed != SOX_SUCCESS && flowed != SOX_EOF) {
    std::fprintf(stderr, "sox_kernel: the effects failed\n");
    ok = false;
  }
  const auto end = std::chrono::steady_clock::now();
  sox_delete_effects_chain(chain);
  *seconds = std::chrono::duration<double>(end - start).count();
  return ok;
}

bool Load(const char* source) {
  if (std::strncmp(source, "-n:", 3) == 0) {
    samples.assign(std::strtoull(source + 3, nullptr, 10), 0);
    return true;
  }
  std::FILE* file = std::fopen(source, "rb");
  if (file == nullptr) return false;
  int16_t chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, sizeof chunk[0], 4096, file)) > 0;)
    for (std::size_t i = 0; i < got; ++i) samples.push_back(sox_sample_t{chunk[i]} * 65536);
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !Load(argv[1])) {
    std::fprintf(stderr, "usage: sox_kernel RAW_FILE|-n:SAMPLES EFFECT [ARG...] [: EFFECT...]\n");
    return 2;
  }
  if (sox_init() != SOX_SUCCESS) return 1;
  sox_get_globals()->verbosity = 2;  // SoX's own failures on standard error
  double untimed = 0, seconds = 0;
  const bool ok = Pass(argc, argv, 2, &untimed) && Pass(argc, argv, 2, &seconds);
  sox_quit();
  if (!ok) return 1;
  std::printf("%.6f\n", seconds);
  return 0;
}
