// Arbitrary bytes as a WAV file, read into small tracs. The first bytes
// choose how the file is read (layout, MIX, offset, limit, and where in or
// past its trac the first sample lies); the rest is the file itself.
// AddressSanitizer guards the trac blocks, so a sample stored outside one
// is a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "trac/sample_space.h"
#include "trac/wav_read_file.h"
#include "trac/wave_header.h"

namespace {

constexpr std::size_t kOptionBytes = 7;

struct Tracs {
  int32_t left = 0, right = 0;
  Tracs() {
    ondul::trac::Allocate(64, &left);
    ondul::trac::Allocate(64, &right);
  }
  ~Tracs() {
    ondul::trac::Release(left);
    ondul::trac::Release(right);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const Tracs tracs;
  if (size <= kOptionBytes) return 0;
  const uint8_t options = data[0];
  const auto word = [&](std::size_t at) { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); };

  ondul::wav::ReadRequest request;
  request.tracs.stereo = (options & 1) != 0;
  request.function_number = request.tracs.stereo ? 6 : 8;
  request.mode = (options & 2) != 0 ? ondul::wav::Mode::kMix : ondul::wav::Mode::kOverwrite;
  // Up to a little past the end of the left trac's block (64 + 16384 samples).
  request.tracs.left = tracs.left + word(1) % 16500;
  request.tracs.right = tracs.right;
  if ((options & 4) != 0) request.offset = static_cast<int16_t>(word(3));
  request.frame_limit = (options & 8) != 0 ? word(5) : uint32_t{1} << 26;

  const uint8_t* file_bytes = data + kOptionBytes;
  const std::size_t file_size = size - kOptionBytes;
  if (file_size >= ondul::wav::kHeaderBytes) {
    ondul::wav::WaveHeader header;
    for (std::size_t i = 0; i < ondul::wav::kHeaderBytes; ++i) header.bytes[i] = file_bytes[i];
    (void)ondul::wav::Query(header);
  }
  std::FILE* file = fmemopen(const_cast<uint8_t*>(file_bytes), file_size, "rb");
  if (file == nullptr) return 0;
  ondul::wav::ReadWavFile(file, request);
  std::fclose(file);
  return 0;
}
