/*
 * Packs and unpacks the 44 header bytes of a WAV file. Numbers are put together and taken apart
 * byte by byte, low byte first, so the result does not depend on the host's byte order. ReadHeader
 * does not look at the tags; a caller tests them with HasRiffWaveTags before relying on the
 * fields.
 */
#include "trac/wave_header.h"

#include <cstring>

#include "trac/sample.h"

namespace ondul::wav {
namespace {

uint32_t Le32(const WaveHeader& h, std::size_t at) {
  // Each byte is widened to unsigned before its shift: as a plain int, a top byte of 0x80 or more
  // would not fit after moving up 24 bits.
  return uint32_t{h.bytes[at]} | uint32_t{h.bytes[at + 1]} << 8 |
         uint32_t{h.bytes[at + 2]} << 16 | uint32_t{h.bytes[at + 3]} << 24;
}

uint16_t Le16(const WaveHeader& h, std::size_t at) {
  return static_cast<uint16_t>(h.bytes[at] | h.bytes[at + 1] << 8);
}

void PutLe32(WaveHeader& h, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) h.bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutLe16(WaveHeader& h, std::size_t at, uint16_t v) {
  h.bytes[at] = static_cast<uint8_t>(v);
  h.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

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

int16_t Channels(const WaveHeader& header) { return static_cast<int16_t>(Le16(header, 22)); }
int32_t SampleRate(const WaveHeader& header) { return static_cast<int32_t>(Le32(header, 24)); }
int16_t Bits(const WaveHeader& header) { return static_cast<int16_t>(Le16(header, 34)); }
uint32_t DataSize(const WaveHeader& header) { return Le32(header, 40); }

QueryNumbers Query(const WaveHeader& header) {
  QueryNumbers q{Channels(header), SampleRate(header), Bits(header), 0};
  const int32_t bytes_per_sample = q.bits / 8;
  // 64-bit, so that the one quotient beyond 32 bits (-2^31 / -1) is exact.
  const int64_t data_size = static_cast<int32_t>(DataSize(header));
  // For 16-bit stereo, 4000 data bytes give 4000 / 2 / 2 = 1000 frames. A resolution of 4 bits
  // gives 0 bytes per sample, and frames stays 0.
  if (bytes_per_sample != 0 && q.channels != 0) q.frames = data_size / bytes_per_sample / q.channels;
  return q;
}

WaveHeader MakePcm16Header(uint16_t channels, uint32_t frames) {
  const uint32_t block_align = 2u * channels;
  // The product needs 64 bits: 2^30 stereo frames already make 2^32 bytes, one more than the field
  // can hold.
  const uint64_t data_size = uint64_t{frames} * block_align;
  WaveHeader h;
  PutTag(h, 0, "RIFF");
  // The 36 is what follows this field in the header, 44 - 8 bytes. With 1000 stereo frames the
  // data size is 4000 and this field holds 4036.
  PutLe32(h, 4, Saturate32(data_size + 36));
  PutTag(h, 8, "WAVE");
  PutTag(h, 12, "fmt ");
  PutLe32(h, 16, 16);
  PutLe16(h, 20, 1);
  PutLe16(h, 22, channels);
  PutLe32(h, 24, kSampleRateInt);
  // Bytes per second, for stereo 44100 * 4 = 176400.
  PutLe32(h, 28, kSampleRateInt * block_align);
  PutLe16(h, 32, static_cast<uint16_t>(block_align));
  PutLe16(h, 34, 16);
  PutTag(h, 36, "data");
  PutLe32(h, 40, Saturate32(data_size));
  return h;
}

}  // namespace ondul::wav
