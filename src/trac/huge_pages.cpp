/*
 * Decides whether mappings ask for huge pages by scanning the virtio devices in sysfs. A device
 * counts when its id line equals the balloon's and its feature string has the reporting bit set.
 * The answer is worked out on first use and then kept.
 */
#include "trac/huge_pages.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>

namespace ondul::trac {
namespace {

constexpr char kVirtioDevices[] = "/sys/bus/virtio/devices";
constexpr char kBalloonDevice[] = "0x0005";  // VIRTIO_ID_BALLOON
constexpr int kReportingBit = 5;             // VIRTIO_BALLOON_F_REPORTING

// The first line of a small sysfs file, without its newline.
bool ReadLine(const char* directory, const char* device, const char* file, char* line, int size) {
  char path[512];
  // snprintf returns the length it needed, so a path that was cut short is refused rather than
  // opened.
  if (std::snprintf(path, sizeof path, "%s/%s/%s", directory, device, file) >=
      static_cast<int>(sizeof path))
    return false;
  std::FILE* in = std::fopen(path, "r");
  if (in == nullptr) return false;
  const bool read = std::fgets(line, size, in) != nullptr;
  std::fclose(in);
  if (read) line[std::strcspn(line, "\n")] = '\0';
  return read;
}

}  // namespace

bool BalloonReportsFreePages(const char* virtio_devices) {
  DIR* devices = opendir(virtio_devices);
  if (devices == nullptr) return false;
  bool reports = false;
  while (const dirent* entry = readdir(devices)) {
    if (entry->d_name[0] == '.') continue;
    char line[256];
    // One buffer serves both files, so the id is compared before the features overwrite it.
    if (!ReadLine(virtio_devices, entry->d_name, "device", line, sizeof line) ||
        std::strcmp(line, kBalloonDevice) != 0)
      continue;
    // One character per feature bit, bit 0 first.
    if (ReadLine(virtio_devices, entry->d_name, "features", line, sizeof line) &&
        std::strlen(line) > kReportingBit && line[kReportingBit] == '1')
      reports = true;
  }
  closedir(devices);
  return reports;
}

bool AskForHugePages() {
  // A directory that cannot be opened counts as no balloon and gives true here. The static is
  // initialised once even when threads race.
  static const bool ask = !BalloonReportsFreePages(kVirtioDevices);
  return ask;
}

}  // namespace ondul::trac
