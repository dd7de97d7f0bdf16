// One call of a file function, for a run under strace that breaks one of
// its reads or writes: io_faults.sh runs it clean and then with each read
// or write failing in turn, and compares what it prints.
//
//   io_faults import FILE        WavImport into two tracs
//   io_faults query FILE         WavQueryAudio
//   io_faults export FILE FORMAT WavExport of two tracs
//   io_faults mono FILE          WavWriteMono
//   io_faults stereo FILE        WavWriteStereo
//   io_faults hash FILE          no call: the hash of the file, as above
//
// It prints the call's own output (its error block), then "answer:" and its
// result, "data:" and a hash of what it produced (the tracs after an
// import; the file after a write, or "none": an Ogg file's samples, as the
// writer draws its stream's serial number at random), and for a write "left:" with
// the other names in the file's folder ("none"). Everything goes out in one
// write at the end, after the call's own reads and writes.
#include <dirent.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rexx/functions.h"
#include "support/row.h"
#include "trac/sample_space.h"

namespace {

using namespace ondul;

constexpr uint32_t kTracFrames = 70000;  // room for every file the sweep makes
constexpr uint32_t kWrittenFrames = 40000;  // more than two of the export's blocks

std::string CallBody(Body body, const std::vector<std::string>& texts) {
  std::vector<Arg> args;
  for (const std::string& t : texts) args.push_back({t.c_str(), t.size()});
  Result result;
  test::CallThroughRow(body, Args(static_cast<unsigned>(args.size()), args.data()), result);
  return result.written() ? result.text() : "(none)";
}

struct Trac {
  Trac() {
    trac::Allocate(kTracFrames, &pointer);
    trac::Location at;
    trac::Locate(pointer, &at);
    samples = at.sample;
  }
  std::string Pointer() const { return std::to_string(pointer); }
  int32_t pointer = 0;
  int16_t* samples = nullptr;
};

uint64_t Hash(const void* data, std::size_t bytes, uint64_t h = 14695981039346656037u) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211u;
  return h;
}

std::string FileHash(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "none";
  uint64_t h = 14695981039346656037u;
  char block[65536];
  std::size_t n = std::fread(block, 1, sizeof block, f);
  const bool ogg = n >= 4 && std::memcmp(block, "OggS", 4) == 0;
  for (; n > 0; n = std::fread(block, 1, sizeof block, f)) h = Hash(block, n, h);
  std::fclose(f);
  if (!ogg) return std::to_string(h);
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return "undecodable";
  h = 14695981039346656037u;
  short samples[4096];
  for (sf_count_t got; (got = sf_read_short(file, samples, 4096)) > 0;)
    h = Hash(samples, static_cast<std::size_t>(got) * sizeof samples[0], h);
  sf_close(file);
  return std::to_string(h);
}

// The names in path's folder other than its own.
std::string Others(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string own = path.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string others;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && name != own) others += (others.empty() ? "" : " ") + name;
    }
    closedir(d);
  }
  return others.empty() ? "none" : others;
}

}  // namespace

int main(int argc, char** argv) {
  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  if (argc < 3) return 2;
  const std::string what = argv[1], path = argv[2];
  Trac left, right;
  for (uint32_t i = 0; i < kTracFrames; ++i) {
    left.samples[i] = static_cast<int16_t>(i * 7919 + (i >> 3) * 31);
    right.samples[i] = static_cast<int16_t>(i * 104729 - (i >> 5) * 17);
  }
  const std::string n = std::to_string(kWrittenFrames);
  std::string answer, data, left_over;
  if (what == "hash") {
    data = FileHash(path);
  } else if (what == "import") {
    answer = CallBody(fn::WavImport, {path, left.Pointer(), right.Pointer()});
    data = std::to_string(
        Hash(right.samples, kTracFrames * 2, Hash(left.samples, kTracFrames * 2)));
  } else if (what == "query") {
    answer = CallBody(fn::WavQueryAudio, {path});
  } else {
    if (what == "export" && argc == 4)
      answer = CallBody(fn::WavExport, {path, left.Pointer(), right.Pointer(), n, argv[3]});
    else if (what == "mono")
      answer = CallBody(fn::WavWriteMono, {path, left.Pointer(), n});
    else if (what == "stereo")
      answer = CallBody(fn::WavWriteStereo, {path, left.Pointer(), right.Pointer(), n});
    else
      return 2;
    data = FileHash(path);
    left_over = Others(path);
  }
  std::printf("answer: %s\n", answer.c_str());
  if (!data.empty()) std::printf("data: %s\n", data.c_str());
  if (!left_over.empty()) std::printf("left: %s\n", left_over.c_str());
  std::fflush(stdout);
  return 0;
}
