/*
 * Decodes header fields from their raw bytes, derives frame counts from them, and builds the
 * header for written files. Two frame counts exist and can differ: Query follows the header's own
 * channel count and a signed data size, while FramesInData follows the caller's layout and an
 * unsigned one.
 */
#include "wav/wav_format.h"

#include <cstring>

#include "core/sample.h"

namespace ondul::wav {
namespace {

void PutTag(WaveHeader& h, std::size_t at, const char* tag) { std::memcpy(&h.bytes[at], tag, 4); }

uint32_t Saturate32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

}  // namespace

bool ReadHeader(std::FILE* file, WaveHeader* header) {
  return std::fread(header->bytes.data(), 1, kHeaderBytes, file) == kHeaderBytes;
}

bool HasRiffWaveTags(const WaveHeader& header) {
  return std::memcmp(&header.bytes[0], "RIFF", 4) == 0 &&
         std::memcmp(&header.bytes[8], "WAVE", 4) == 0;
}

int16_t Channels(const WaveHeader& h) { return static_cast<int16_t>(LoadLe16(&h.bytes[22])); }
int32_t SampleRate(const WaveHeader& h) { return static_cast<int32_t>(LoadLe32(&h.bytes[24])); }
int16_t Bits(const WaveHeader& h) { return static_cast<int16_t>(LoadLe16(&h.bytes[34])); }
uint32_t DataSize(const WaveHeader& h) { return LoadLe32(&h.bytes[40]); }

QueryNumbers Query(const WaveHeader& header) {
  QueryNumbers q{Channels(header), SampleRate(header), Bits(header), 0};
  // Whole bytes only: 12 bits give 1, and 4 bits give 0, which leaves frames at 0.
  const int32_t bytes_per_sample = q.bits / 8;
  // 64-bit, so that the one quotient beyond 32 bits (-2^31 / -1) is exact.
  const int64_t data_size = static_cast<int32_t>(DataSize(header));
  if (bytes_per_sample != 0 && q.channels != 0)
    q.frames = data_size / bytes_per_sample / q.channels;
  return q;
}

uint32_t FramesInData(const WaveHeader& header, bool stereo) {
  // The divisor is 1, 2 or 4, never 0, whatever the header holds: 1000 data bytes are 250 frames
  // of 16-bit stereo.
  const std::size_t frame_bytes = ReadSampleBytes(Bits(header)) * (stereo ? 2 : 1);
  return static_cast<uint32_t>(DataSize(header) / frame_bytes);
}

WaveHeader MakePcm16Header(uint16_t channels, uint32_t frames) {
  const uint32_t block_align = 2u * channels;
  // Widened before multiplying: 2^31 stereo frames need 2^33 bytes, which would wrap to 0 in 32
  // bits.
  const uint64_t data_size = uint64_t{frames} * block_align;
  WaveHeader h;
  uint8_t* const b = h.bytes.data();
  PutTag(h, 0, "RIFF");
  // The RIFF size leaves out the tag and the size field itself: 44 - 8 = 36 header bytes plus the
  // data.
  StoreLe32(b + 4, Saturate32(data_size + 36));
  PutTag(h, 8, "WAVE");
  PutTag(h, 12, "fmt ");
  StoreLe32(b + 16, 16);
  StoreLe16(b + 20, 1);
  StoreLe16(b + 22, channels);
  StoreLe32(b + 24, kSampleRateInt);
  StoreLe32(b + 28, kSampleRateInt * block_align);
  StoreLe16(b + 32, static_cast<uint16_t>(block_align));
  StoreLe16(b + 34, 16);
  PutTag(h, 36, "data");
  StoreLe32(b + 40, Saturate32(data_size));
  return h;
}

}  // namespace ondul::wav
