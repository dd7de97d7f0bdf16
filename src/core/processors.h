// How many processors this process may use: the ones its affinity mask
// allows, no more than its cgroup's CPU quota pays for, and no more than the
// environment variable ONDUL_THREADS asks. The machine's own count of cores
// plays no part: a container or a `taskset` gives the process fewer.
#pragma once

namespace ondul::threads {

// The processors the calling thread may run on (sched_getaffinity); at
// least 1.
unsigned AffinityProcessors() noexcept;

// The CPU quota of the process's cgroups as a whole number of processors,
// rounded up; 0 when no quota applies. Reads ROOT/proc/self/cgroup to find
// the process's cgroups, ROOT/proc/self/mountinfo to find where their
// hierarchies are mounted, and in each, from the process's cgroup up to the
// mount point, the quota files under ROOT: cpu.max (cgroup v2) or
// cpu.cfs_quota_us and cpu.cfs_period_us (v1, the hierarchy that has the
// cpu controller). The smallest quota met counts. ROOT is "" for this
// system; a test gives a directory of files of its own.
unsigned CgroupProcessors(const char* root) noexcept;

// ONDUL_THREADS's value: a whole number from 1 up; 0 (no cap) for an unset,
// empty or other value.
unsigned ThreadsCap(const char* text) noexcept;

}  // namespace ondul::threads
