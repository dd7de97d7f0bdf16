// The 44-byte RIFF WAVE header: a 16-byte "fmt " chunk followed at once by
// the "data" chunk. Every field is taken at its fixed offset; chunks are not
// walked, so whatever stands at an offset is what the field holds.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

namespace ondul::wav {

inline constexpr std::size_t kHeaderBytes = 44;

struct WaveHeader {
  std::array<uint8_t, kHeaderBytes> bytes{};
};

// Reads the header as one record from the stream's position; false when
// fewer than 44 bytes can be read.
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

// The header of a 16-bit PCM file at 44100 Hz with the given number of
// channels (1 or 2) and frames. A size that does not fit 32 bits is stored
// as 0xFFFFFFFF, the largest the field can say.
WaveHeader MakePcm16Header(uint16_t channels, uint32_t frames);

}  // namespace ondul::wav
