#include "core/processors.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ondul::threads {
namespace {

// Paths are held in fixed buffers (nothing here may throw); a longer one is
// not followed.
constexpr std::size_t kPathBytes = 4096;
// The most processors asked of the kernel's affinity call, and the most a
// count of threads can name.
constexpr int kMostProcessors = 1 << 16;

// The cgroups of the process: the v2 one, and the v1 one of the hierarchy
// that has the cpu controller (a machine may have both).
struct Cgroups {
  bool has_v2 = false, has_v1 = false;
  char v2[kPathBytes] = {};
  char v1[kPathBytes] = {};
};

bool Fits(std::size_t bytes) { return bytes < kPathBytes; }

// Whether the comma-separated list holds the item.
bool ListHas(const char* list, std::size_t length, const char* item) {
  const std::size_t n = std::strlen(item);
  for (std::size_t start = 0; start <= length;) {
    const char* comma = static_cast<const char*>(std::memchr(list + start, ',', length - start));
    const std::size_t end = comma != nullptr ? static_cast<std::size_t>(comma - list) : length;
    if (end - start == n && std::memcmp(list + start, item, n) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Each line of a file, without its newline, to the visitor; false when the
// file cannot be opened.
template <class Visit>
bool ForEachLine(const char* name, Visit visit) {
  std::FILE* file = std::fopen(name, "re");
  if (file == nullptr) return false;
  char* line = nullptr;
  std::size_t capacity = 0;
  for (ssize_t got; (got = getline(&line, &capacity, file)) >= 0;) {
    if (got > 0 && line[got - 1] == '\n') line[--got] = '\0';
    visit(line, static_cast<std::size_t>(got));
  }
  std::free(line);
  std::fclose(file);
  return true;
}

// Lines "id:controllers:path" of /proc/self/cgroup: v2's has id 0 and no
// controllers.
Cgroups ReadCgroups(const char* root) {
  Cgroups found;
  char name[kPathBytes];
  if (!Fits(std::snprintf(name, sizeof name, "%s/proc/self/cgroup", root))) return found;
  ForEachLine(name, [&](const char* line, std::size_t) {
    const char* first = std::strchr(line, ':');
    const char* second = first != nullptr ? std::strchr(first + 1, ':') : nullptr;
    if (second == nullptr || !Fits(std::strlen(second + 1))) return;
    const std::size_t controllers = static_cast<std::size_t>(second - first - 1);
    if (first - line == 1 && line[0] == '0' && controllers == 0) {
      found.has_v2 = true;
      std::strcpy(found.v2, second + 1);
    } else if (ListHas(first + 1, controllers, "cpu")) {
      found.has_v1 = true;
      std::strcpy(found.v1, second + 1);
    }
  });
  return found;
}

// The next field of a mountinfo line, its octal escapes (\040 for a blank)
// decoded; false when there is none or it does not fit.
bool NextField(const char*& p, char (&field)[kPathBytes]) {
  while (*p == ' ') ++p;
  if (*p == '\0') return false;
  std::size_t n = 0;
  for (; *p != '\0' && *p != ' '; ++p) {
    char c = *p;
    if (c == '\\' && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' &&
        p[3] <= '7') {
      c = static_cast<char>((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
      p += 3;
    }
    if (n + 1 >= kPathBytes) return false;
    field[n++] = c;
  }
  field[n] = '\0';
  return true;
}

// The processors' worth of one cgroup directory's quota; 0 when it has none.
double QuotaIn(const char* directory, bool v2) {
  char name[kPathBytes];
  double quota = -1, period = 0;
  if (v2) {
    if (!Fits(std::snprintf(name, sizeof name, "%s/cpu.max", directory))) return 0;
    ForEachLine(name, [&](const char* line, std::size_t) {
      char limit[32] = {};
      if (std::sscanf(line, "%31s %lf", limit, &period) == 2 && std::strcmp(limit, "max") != 0)
        quota = std::strtod(limit, nullptr);
    });
  } else {
    if (!Fits(std::snprintf(name, sizeof name, "%s/cpu.cfs_quota_us", directory))) return 0;
    ForEachLine(name, [&](const char* line, std::size_t) { quota = std::strtod(line, nullptr); });
    if (!Fits(std::snprintf(name, sizeof name, "%s/cpu.cfs_period_us", directory))) return 0;
    ForEachLine(name, [&](const char* line, std::size_t) { period = std::strtod(line, nullptr); });
  }
  return quota > 0 && period > 0 ? quota / period : 0;
}

// The smallest quota from the cgroup's directory up to its hierarchy's
// mount point, 0 when none; the cgroup's path is taken relative to the root
// of the mount (a container sees its own cgroup as the mount's root).
double QuotaOfMount(const char* root, const char* mount_point, const char* mount_root,
                    const char* cgroup, bool v2) {
  const std::size_t root_length = std::strlen(mount_root);
  const char* below = "";
  if (std::strcmp(mount_root, "/") == 0)
    below = cgroup;
  else if (std::strncmp(cgroup, mount_root, root_length) == 0 &&
           (cgroup[root_length] == '/' || cgroup[root_length] == '\0'))
    below = cgroup + root_length;
  char directory[kPathBytes];
  if (!Fits(std::snprintf(directory, sizeof directory, "%s%s", root, mount_point))) return 0;
  const std::size_t top = std::strlen(directory);
  if (!Fits(top + std::strlen(below))) return 0;
  std::strcat(directory, below);
  double least = 0;
  for (;;) {
    const double quota = QuotaIn(directory, v2);
    if (quota > 0 && (least == 0 || quota < least)) least = quota;
    char* slash = std::strrchr(directory, '/');
    if (slash == nullptr || static_cast<std::size_t>(slash - directory) < top) break;
    *slash = '\0';
  }
  return least;
}

}  // namespace

unsigned AffinityProcessors() noexcept {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    return count < 1 ? 1 : static_cast<unsigned>(count);
  }
  // More processors than a cpu_set_t holds: a larger set.
  for (int size = 2 * CPU_SETSIZE; errno == EINVAL && size <= kMostProcessors; size *= 2) {
    cpu_set_t* larger = CPU_ALLOC(size);
    if (larger == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    if (sched_getaffinity(0, bytes, larger) == 0) {
      const int count = CPU_COUNT_S(bytes, larger);
      CPU_FREE(larger);
      return count < 1 ? 1 : static_cast<unsigned>(count);
    }
    CPU_FREE(larger);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online < 1 ? 1 : static_cast<unsigned>(online);
}

unsigned CgroupProcessors(const char* root) noexcept {
  const Cgroups cgroups = ReadCgroups(root);
  if (!cgroups.has_v2 && !cgroups.has_v1) return 0;
  char name[kPathBytes];
  if (!Fits(std::snprintf(name, sizeof name, "%s/proc/self/mountinfo", root))) return 0;
  double least = 0;
  // Fields: id, parent, device, root, mount point, options, optional
  // fields, "-", file system type, source, super options.
  ForEachLine(name, [&](const char* line, std::size_t) {
    char field[kPathBytes], mount_root[kPathBytes], mount_point[kPathBytes];
    const char* p = line;
    for (int i = 0; i < 3; ++i)
      if (!NextField(p, field)) return;
    if (!NextField(p, mount_root) || !NextField(p, mount_point)) return;
    do {
      if (!NextField(p, field)) return;
    } while (std::strcmp(field, "-") != 0);
    char type[kPathBytes], source[kPathBytes], options[kPathBytes];
    if (!NextField(p, type) || !NextField(p, source)) return;
    if (!NextField(p, options)) options[0] = '\0';
    double quota = 0;
    if (std::strcmp(type, "cgroup2") == 0 && cgroups.has_v2)
      quota = QuotaOfMount(root, mount_point, mount_root, cgroups.v2, true);
    else if (std::strcmp(type, "cgroup") == 0 && cgroups.has_v1 &&
             ListHas(options, std::strlen(options), "cpu"))
      quota = QuotaOfMount(root, mount_point, mount_root, cgroups.v1, false);
    if (quota > 0 && (least == 0 || quota < least)) least = quota;
  });
  if (least <= 0) return 0;
  const double processors = std::ceil(least);
  return processors >= kMostProcessors ? kMostProcessors : static_cast<unsigned>(processors);
}

unsigned ThreadsCap(const char* text) noexcept {
  if (text == nullptr || *text == '\0') return 0;
  unsigned long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + static_cast<unsigned long>(*p - '0');
    if (value > kMostProcessors) value = kMostProcessors;
  }
  return static_cast<unsigned>(value);
}

}  // namespace ondul::threads
