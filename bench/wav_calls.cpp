// The WAV functions called in process, through the entry points of one or
// two builds of the library (before and after a change), interleaved with
// the copy that cp makes of the same file (copy_file_range), in rounds.
// The tracs are allocated and touched once before the first round, so that
// the rows time the file I/O alone, without the first-touch page faults of
// new tracs (the end-to-end rows of bench/wav.sh include those).
// Prints one line per row: the median seconds over the rounds, then the name.
// usage: wav_calls ROUNDS DIR LIBRARY [LIBRARY]...
//   DIR holds mono.wav and stereo.wav, 10 minutes each at 44100 Hz.
#include <dlfcn.h>
#include <fcntl.h>
#include <rexxsaa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr long kFrames = 26'460'000;  // 600 s at 44100 Hz

using Entry = APIRET APIENTRY (*)(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING);

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "wav_calls: %s\n", what.c_str());
  std::exit(1);
}

// One build of the library, loaded on its own.
struct Library {
  explicit Library(const std::string& path) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) Fail(dlerror());
  }
  // Calls a function by name; its result text, or "refused".
  std::string Call(const char* name, const std::vector<std::string>& texts) const {
    auto entry = reinterpret_cast<Entry>(dlsym(handle, name));
    if (entry == nullptr) Fail(std::string("no ") + name);
    std::vector<RXSTRING> args;
    for (const std::string& t : texts) args.push_back({t.size(), const_cast<char*>(t.c_str())});
    char buffer[256] = {};
    RXSTRING result{sizeof buffer, buffer};
    if (entry(name, ULONG(args.size()), args.data(), nullptr, &result) != 0) return "refused";
    return std::string(result.strptr, result.strlength);
  }
  void* handle;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Fail("usage: wav_calls ROUNDS DIR LIBRARY [LIBRARY]...");
  const int rounds = std::atoi(argv[1]);
  const std::string dir = argv[2];
  const std::string mono = dir + "/mono.wav", stereo = dir + "/stereo.wav";
  const std::string n = std::to_string(kFrames);

  std::vector<std::pair<std::string, std::function<void()>>> rows;
  auto expect = [](const std::string& got, const char* what) {
    if (got != "0") Fail(std::string(what) + " answered " + got);
  };
  std::vector<Library> libraries;
  libraries.reserve(argc - 3);
  for (int i = 3; i < argc; ++i) {
    const Library& lib = libraries.emplace_back(argv[i]);
    const std::string l = lib.Call("WavAllocTrac", {n}), r = lib.Call("WavAllocTrac", {n});
    const std::string tag = " [" + std::to_string(i - 2) + "]";
    const std::string out = dir + "/calls-" + std::to_string(i - 2) + ".wav";
    const Library* p = &lib;
    rows.emplace_back("WavReadMono" + tag, [=] {
      expect(p->Call("WavReadMono", {mono, l}), "read");
    });
    rows.emplace_back("WavWriteMono" + tag, [=] {
      expect(p->Call("WavWriteMono", {out, l, n}), "write");
    });
    rows.emplace_back("WavReadMono + WavWriteMono" + tag, [=] {
      expect(p->Call("WavReadMono", {mono, l}), "read");
      expect(p->Call("WavWriteMono", {out, l, n}), "write");
    });
    rows.emplace_back("WavReadStereo" + tag, [=] {
      expect(p->Call("WavReadStereo", {stereo, l, r}), "read");
    });
    rows.emplace_back("WavWriteStereo" + tag, [=] {
      expect(p->Call("WavWriteStereo", {out, l, r, n}), "write");
    });
    rows.emplace_back("WavReadStereo + WavWriteStereo" + tag, [=] {
      expect(p->Call("WavReadStereo", {stereo, l, r}), "read");
      expect(p->Call("WavWriteStereo", {out, l, r, n}), "write");
    });
    // Reads that add to what the tracs hold, counting the sums that wrap.
    rows.emplace_back("WavReadMono MIX" + tag, [=] {
      expect(p->Call("WavReadMono", {mono, l, "MIX"}), "read");
    });
    rows.emplace_back("WavReadStereo MIX" + tag, [=] {
      expect(p->Call("WavReadStereo", {stereo, l, r, "MIX"}), "read");
    });
  }
  // The copy cp makes: the kernel copies the file's data into the new file.
  for (const std::string* in : {&mono, &stereo}) {
    const std::string out = dir + "/calls-cp.wav";
    rows.emplace_back(std::string("copy_file_range ") + (in == &mono ? "mono" : "stereo"), [=] {
      const int from = open(in->c_str(), O_RDONLY);
      const int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      struct stat info;
      if (from < 0 || to < 0 || fstat(from, &info) != 0) Fail("open");
      for (off_t left = info.st_size; left > 0;) {
        const ssize_t done = copy_file_range(from, nullptr, to, nullptr, std::size_t(left), 0);
        if (done <= 0) Fail("copy_file_range");
        left -= done;
      }
      close(from);
      if (close(to) != 0) Fail("close");
    });
  }

  for (auto& row : rows) row.second();  // warm-up: tracs touched, files cached
  std::map<std::string, std::vector<double>> seconds;
  for (int round = 0; round < rounds; ++round)
    for (auto& [name, run] : rows) {
      const double start = Now();
      run();
      seconds[name].push_back(Now() - start);
    }
  for (auto& [name, run] : rows) {
    std::vector<double>& s = seconds[name];
    std::sort(s.begin(), s.end());
    std::printf("%.6f %s\n", s[s.size() / 2], name.c_str());
  }
}
