// The WAV file format as this library reads and writes it: the byte order of
// every field and sample, and the 44-byte RIFF WAVE header (a 16-byte "fmt "
// chunk followed at once by the "data" chunk). Every field is taken at its
// fixed offset; chunks are not walked, so whatever stands at an offset is what
// the field holds.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ondul::wav {

// Byte order: the file is little-endian throughout, whatever the host.
inline uint16_t LoadLe16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
inline uint32_t LoadLe32(const uint8_t* at) {
  return uint32_t{LoadLe16(at)} | uint32_t{LoadLe16(at + 2)} << 16;
}
inline void StoreLe16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLe32(uint8_t* at, uint32_t v) {
  StoreLe16(at, static_cast<uint16_t>(v));
  StoreLe16(at + 2, static_cast<uint16_t>(v >> 16));
}

// On a little-endian host a trac's samples are already the bytes of a 16-bit
// file, so data can move between file and trac without conversion.
inline constexpr bool kSamplesInFileOrder = std::endian::native == std::endian::little;

// A 16-bit sample as the 16-bit unit that holds its two file bytes, low byte
// first, in host order: whole blocks are built without byte-by-byte stores.
inline uint16_t SampleInFileOrder(int16_t s) {
  const auto u = static_cast<uint16_t>(s);
  if constexpr (kSamplesInFileOrder) return u;
  return static_cast<uint16_t>(u << 8 | u >> 8);
}

inline constexpr std::size_t kHeaderBytes = 44;

struct WaveHeader {
  std::array<uint8_t, kHeaderBytes> bytes{};
};

// Reads the header as one record from the stream's position; false when
// fewer than 44 bytes can be read (a short file or a failed read).
bool ReadHeader(std::FILE* file, WaveHeader* header);

// "RIFF" at offset 0 and "WAVE" at offset 8, exactly.
bool HasRiffWaveTags(const WaveHeader& header);

int16_t Channels(const WaveHeader& header);    // offset 22, signed
int32_t SampleRate(const WaveHeader& header);  // offset 24, signed
int16_t Bits(const WaveHeader& header);        // offset 34, signed
uint32_t DataSize(const WaveHeader& header);   // offset 40, as stored

// The four numbers WavQueryFile answers. frames is the data size taken as a
// signed number, divided by bytes per sample and then by the channel count,
// each division truncating; 0 when either divisor is 0 (a header that
// describes no frame size).
struct QueryNumbers {
  int32_t channels;
  int32_t sample_rate;
  int32_t bits;
  int64_t frames;
};
QueryNumbers Query(const WaveHeader& header);

// Bytes of one sample as the readers take it: 1 for 8-bit data, 2 for every
// other resolution.
inline std::size_t ReadSampleBytes(int bits) { return bits == 8 ? 1 : 2; }

// Frames in the data chunk for a stereo or mono read: the data size (as an
// unsigned number) over the frame size. The channel count of the header
// plays no part: the caller chooses the layout.
uint32_t FramesInData(const WaveHeader& header, bool stereo);

// The header of a 16-bit PCM file at 44100 Hz with the given number of
// channels (1 or 2) and frames. A size that does not fit 32 bits is stored
// as 0xFFFFFFFF, the largest the field can say.
WaveHeader MakePcm16Header(uint16_t channels, uint32_t frames);

}  // namespace ondul::wav
