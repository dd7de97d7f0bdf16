// Arbitrary bytes as a WAV file, queried and read into small tracs through
// WavQueryFile, WavReadStereo and WavReadMono themselves. The first bytes
// choose how the file is read (layout, MIX, offset, limit, and where in or
// past its trac the first sample lies); the rest is the file itself.
// AddressSanitizer guards the trac blocks, so a sample stored outside one
// is a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "rexx/functions.h"
#include "support/row.h"
#include "trac/sample_space.h"

namespace {

constexpr std::size_t kOptionBytes = 7;

struct Setting {
  int32_t left = 0, right = 0;
  std::string file;
  Setting() {
    ondul::trac::Allocate(64, &left);
    ondul::trac::Allocate(64, &right);
    file = (std::filesystem::temp_directory_path() /
            ("wav_read_fuzz." + std::to_string(::getpid()) + ".wav"))
               .string();
  }
  ~Setting() {
    ondul::trac::Release(left);
    ondul::trac::Release(right);
    std::remove(file.c_str());
  }
};

// A call through the function's row of the table, as the interpreter makes it.
void Call(ondul::Body body, const std::vector<const char*>& texts) {
  std::vector<ondul::Arg> args;
  for (const char* t : texts)
    args.push_back({t, t != nullptr ? std::char_traits<char>::length(t) : 0});
  ondul::Result result;
  ondul::test::CallThroughRow(body, ondul::Args(static_cast<unsigned>(args.size()), args.data()),
                              result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const Setting setting;
  if (size <= kOptionBytes) return 0;
  const uint8_t options = data[0];
  const auto word = [&](std::size_t at) {
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
  };

  std::FILE* file = std::fopen(setting.file.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data + kOptionBytes, 1, size - kOptionBytes, file);
  std::fclose(file);

  const bool stereo = (options & 1) != 0;
  // Up to a little past the end of the left trac's block (64 + 16384 samples).
  const std::string left = std::to_string(setting.left + word(1) % 16500);
  const std::string right = std::to_string(setting.right);
  const std::string offset = std::to_string(static_cast<int16_t>(word(3)));
  const std::string length = std::to_string(word(5));
  std::vector<const char*> args = {setting.file.c_str(), left.c_str()};
  if (stereo) args.push_back(right.c_str());
  args.push_back((options & 2) != 0 ? "MIX" : "NOMIX");
  args.push_back((options & 4) != 0 ? offset.c_str() : nullptr);  // left out: after the header
  if ((options & 8) != 0) args.push_back(length.c_str());

  Call(ondul::fn::WavQueryFile, {setting.file.c_str()});
  Call(stereo ? ondul::Body{ondul::fn::WavReadStereo} : ondul::Body{ondul::fn::WavReadMono}, args);
  return 0;
}
