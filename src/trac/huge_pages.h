// Whether a mapped trac asks for transparent huge pages.
#pragma once

namespace ondul::trac {

// True when a virtio memory balloon under the given sysfs directory (of
// virtio devices) has free page reporting on: the host then discards each
// free 2 MiB block that the guest reports, which is where huge pages come
// from, so that every huge page first touched costs faults in the host.
bool BalloonReportsFreePages(const char* virtio_devices);

// Huge pages make a block's first touch a fault per 2 MiB instead of one
// per 4 KiB, several times faster, except where the balloon above takes
// free memory back: there 4 KiB pages, which come from memory the host still
// backs, are several times faster in a new process. Decided once per process.
bool AskForHugePages();

}  // namespace ondul::trac
